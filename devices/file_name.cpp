#include "devices/file_name.hpp"

#include <string_view>
#include <variant>
#include <vector>

#include "failures/fatal_error.hpp"
#include "platform/ascii_text.hpp"

namespace tallyvox::devices {
namespace {

// Characters that no typed name may hold (besides those below 32).
constexpr std::string_view kBadCharacters = "\"+,:;<=>[]|";
constexpr std::string_view kWildcards = "*?";
constexpr std::string_view kSeparators = "/\\";
constexpr char kPathSeparator = '/';

struct Component {
    std::string text;
    bool typed;  // false for the components of the current directory
};

bool isSeparator(char c) { return kSeparators.find(c) != std::string_view::npos; }

[[noreturn]] void badFileName() { throw failures::FatalError(failures::message::kBadFileName); }

void checkCharacters(std::string_view component) {
    for (const char c : component)
        if (static_cast<unsigned char>(c) < 32 || kBadCharacters.find(c) != std::string_view::npos) badFileName();
}

// "." stays where it is, ".." climbs one up; any other component that begins
// with a dot ("...", ".X", "..X") is a bad name.
// The first `rootComponents` of the path are the root itself (a drive).
void addComponent(std::vector<Component>& path, std::string component, const NameLimits& limits,
                  std::size_t rootComponents) {
    checkCharacters(component);
    if (component == ".") return;
    if (component == "..") {
        if (path.size() <= rootComponents) badFileName();  // nothing above the root
        path.pop_back();
        return;
    }
    if (component.front() == '.') badFileName();
    if (component.size() > limits.componentBytes) badFileName();
    path.push_back({std::move(component), true});
}

// The length of the path as it stands, each component with the separator before it.
std::size_t joinedBytes(const std::vector<Component>& path) {
    std::size_t bytes = 0;
    for (const Component& component : path) bytes += 1 + component.text.size();
    return bytes;
}

std::vector<Component> directoryComponents(std::string_view directory) {
    std::vector<Component> components;
    std::size_t start = 0;
    while (start <= directory.size()) {
        std::size_t end = directory.find(kPathSeparator, start);
        if (end == std::string_view::npos) end = directory.size();
        if (end > start) components.push_back({std::string(directory.substr(start, end - start)), false});
        start = end + 1;
    }
    return components;
}

// The typed rest of a name, component by component, after `path` (upper-cased already).
std::string completeFrom(std::vector<Component> path, std::string_view name, std::size_t rootComponents,
                         const NameLimits& limits) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        if (end > start) {  // "//" adds nothing
            // The path may not grow beyond the limit on the way, dots and all, even
            // where a later ".." would take it back.
            if (joinedBytes(path) + 1 + (end - start) > limits.pathBytes) badFileName();
            addComponent(path, std::string(name.substr(start, end - start)), limits, rootComponents);
        }
        start = end + 1;
    }

    if (!path.empty() && path.back().typed && path.back().text.find_first_of(kWildcards) != std::string::npos)
        badFileName();

    std::string full;
    for (const Component& component : path) full.append(1, kPathSeparator).append(component.text);
    if (full.empty()) full.assign(1, kPathSeparator);
    if (full.size() > limits.pathBytes) badFileName();
    return full;
}

// A directory that cannot be told: a removed folder is a path that is no
// longer there, not a missing drive.
[[noreturn]] void directoryUnknown(platform::DirectoryUnknown unknown) {
    throw failures::FatalError(unknown == platform::DirectoryUnknown::Removed ? failures::message::kPathNotFound
                                                                               : failures::message::kDeviceUnavailable);
}

}  // namespace

bool beginsWithDrive(std::string_view name) {
    return name.size() >= 2 && name[1] == ':' &&
           ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

std::string completeFileName(std::string_view typedName, const platform::CurrentDirectory& currentDirectory,
                             const NameLimits& limits) {
    const std::string name = platform::upperCased(typedName);
    if (name.size() >= 2 && name[1] == ':') throw failures::FatalError(failures::message::kDeviceUnavailable);  // no drive letters

    std::vector<Component> path;
    if (name.empty() || !isSeparator(name.front())) {
        if (const auto* unknown = std::get_if<platform::DirectoryUnknown>(&currentDirectory)) directoryUnknown(*unknown);
        path = directoryComponents(std::get<std::string>(currentDirectory));
    }
    return completeFrom(std::move(path), name, 0, limits);
}

std::string completeFileNameOnDrive(std::string_view typedName, const platform::CurrentDirectory& driveDirectory,
                                    const NameLimits& limits) {
    const std::string name = platform::upperCased(typedName);
    if (!beginsWithDrive(name)) throw failures::FatalError(failures::message::kBadFileName);
    const std::string_view rest = std::string_view(name).substr(2);
    const bool fromRoot = !rest.empty() && isSeparator(rest.front());
    // A drive the system does not have has no directory to tell.
    if (const auto* unknown = std::get_if<platform::DirectoryUnknown>(&driveDirectory)) {
        if (*unknown == platform::DirectoryUnknown::NoSuchDrive || !fromRoot) directoryUnknown(*unknown);
    }
    // From the drive's root ("/C:"), or below its current directory, which
    // stands on that root.
    std::vector<Component> path = {{name.substr(0, 2), false}};
    if (!fromRoot) {
        path = directoryComponents(std::get<std::string>(driveDirectory));
        if (path.empty() || path.front().text != name.substr(0, 2)) path.insert(path.begin(), {name.substr(0, 2), false});
    }
    return completeFrom(std::move(path), rest, 1, limits);
}

}  // namespace tallyvox::devices
