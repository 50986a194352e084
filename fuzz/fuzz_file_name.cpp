// Arbitrary typed names (and current directories and limits) through the
// name completion, held against a plain model of its rules: the same path or
// the same error number. Whatever the name, a completed path is absolute,
// within the limits, holds no "." or ".." and no empty component, and is the
// current directory (unless the name begins with a separator) with the typed
// components resolved on it: never a path the name does not say.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/file_name.hpp"
#include "failures/fatal_error.hpp"
#include "failures/message_table.hpp"
#include "fuzz_input.hpp"

namespace {

using tallyvox::devices::NameLimits;
using tallyvox::fuzzing::FuzzInput;
using tallyvox::fuzzing::fail;
namespace message = tallyvox::failures::message;

struct Outcome {
    std::string path;
    int error = 0;
    bool operator==(const Outcome&) const = default;
};

// The rules one after the other, on plain strings.
Outcome modelCompletion(std::string name, const std::optional<std::string>& directory, const NameLimits& limits) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    if (name.size() >= 2 && name[1] == ':') return {"", message::kDeviceUnavailable};
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    std::vector<std::string> parts;
    std::vector<bool> typed;
    if (name.empty() || !separator(name[0])) {
        if (!directory) return {"", message::kDeviceUnavailable};
        std::string part;
        for (const char c : *directory + "/") {
            if (c != '/') {
                part += c;
            } else if (!part.empty()) {
                parts.push_back(part), typed.push_back(false), part.clear();
            }
        }
    }
    const auto length = [&] {
        std::size_t bytes = 0;
        for (const std::string& part : parts) bytes += 1 + part.size();
        return bytes;
    };
    std::string part;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !separator(name[i])) {
            part += name[i];
            continue;
        }
        if (part.empty()) continue;
        if (length() + 1 + part.size() > limits.pathBytes) return {"", message::kBadFileName};
        for (const char c : part)
            if (std::uint8_t(c) < 32 || std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos)
                return {"", message::kBadFileName};
        if (part == "..") {
            if (parts.empty()) return {"", message::kBadFileName};
            parts.pop_back(), typed.pop_back();
        } else if (part != ".") {
            if (part[0] == '.' || part.size() > limits.componentBytes) return {"", message::kBadFileName};
            parts.push_back(part), typed.push_back(true);
        }
        part.clear();
    }
    if (!parts.empty() && typed.back() && parts.back().find_first_of("*?") != std::string::npos)
        return {"", message::kBadFileName};
    std::string path;
    for (const std::string& each : parts) path += "/" + each;
    if (path.empty()) path = "/";
    if (path.size() > limits.pathBytes) return {"", message::kBadFileName};
    return {path, 0};
}

Outcome completion(std::string_view name, const std::optional<std::string>& directory, const NameLimits& limits) {
    try {
        const tallyvox::platform::CurrentDirectory current =
            directory ? tallyvox::platform::CurrentDirectory{*directory}
                      : tallyvox::platform::CurrentDirectory{tallyvox::platform::DirectoryUnknown::NoSuchDrive};
        return {tallyvox::devices::completeFileName(name, current, limits), 0};
    } catch (const tallyvox::failures::FatalError& error) {
        return {"", int(error.id())};
    }
}

void checkShape(const std::string& path, const NameLimits& limits) {
    if (path.empty() || path[0] != '/') fail("a path that is not absolute");
    if (path.size() > limits.pathBytes) fail("a path beyond the limit");
    if (path == "/") return;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (part.empty() || part == "." || part == "..") fail("an empty, \".\" or \"..\" component");
        start = end + 1;
    }
}

// A current directory as the system tells it: absolute, with no empty, "." or ".."
// component; any other byte may stand in it.
std::string canonicalDirectory(const std::string& text) {
    std::string directory;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        if (!part.empty() && part != "." && part != "..") directory += "/" + part;
        start = end + 1;
    }
    return directory.empty() ? "/" : directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const std::uint8_t options = input.byte();
    NameLimits limits;
    if (options & 1) {  // small limits, so that every limit is met
        limits.componentBytes = 1 + input.below(16);
        limits.pathBytes = 1 + input.below(64);
    }
    std::optional<std::string> directory;
    if (options & 2) directory = canonicalDirectory(input.pieceUntil(0));
    const std::string name = input.rest();

    const Outcome got = completion(name, directory, limits);
    if (got != modelCompletion(name, directory, limits)) fail("the completion and the plain model disagree");
    if (got.error == 0) {
        checkShape(got.path, limits);
    } else if (got.error != message::kBadFileName && got.error != message::kDeviceUnavailable) {
        fail("an error number other than 64 and 68");
    }
    return 0;
}
