/*
 * Walks a path from its start and builds the spelling on disk one component at a time.
 * matchIgnoringCase splits the path, probes each typed name with lstat and lists a directory only
 * when that probe fails. A choice once made is kept: if Data and data both match DATA, Data is
 * taken, even when only data holds the rest of the path.
 */
#include "platform/posix/files/case_insensitive_path.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/ascii_text.hpp"

namespace tallyvox::platform::posix {
namespace {

// Empty pieces are dropped, so "/a//b/" gives a and b, and "/" gives none.
std::vector<std::string> componentsOf(const std::string& path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) components.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

enum class Presence { There, Missing, BelowAFile };

// lstat does not follow a final link, so a dangling link counts as There. An error other than
// ENOTDIR counts as Missing and leads to a listing.
Presence presenceOf(const std::string& path) {
    struct stat status{};
    if (::lstat(path.c_str(), &status) == 0) return Presence::There;
    return errno == ENOTDIR ? Presence::BelowAFile : Presence::Missing;
}

struct Listed {
    bool outOfHandles = false;
    std::optional<std::string> name;
};

// The first name in byte order in the directory that equals wanted but for case.
Listed findInDirectory(const std::string& directory, const std::string& wanted) {
    DIR* listing = ::opendir(directory.c_str());
    // A directory that may not be read gives no name and no outOfHandles, so the caller reports
    // the component as missing.
    if (listing == nullptr) return Listed{errno == EMFILE || errno == ENFILE, std::nullopt};
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (equalIgnoringCase(name, wanted) && (!best || name < *best)) best = name;
    }
    ::closedir(listing);
    return Listed{false, best};
}

}  // namespace

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperCasedLetter(a[i]) != upperCasedLetter(b[i])) return false;
    return true;
}

PathMatch matchIgnoringCase(const std::string& path) {
    const bool absolute = !path.empty() && path.front() == '/';
    const std::vector<std::string> components = componentsOf(path);
    // An absolute path starts empty because each step adds its own slash; starting from "/" would
    // give "//a".
    std::string resolved = absolute ? "" : ".";
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string asTyped = resolved + "/" + components[i];
        const Presence presence = presenceOf(asTyped);
        if (presence == Presence::There) {  // the exact spelling wins
            resolved = asTyped;
            continue;
        }
        if (presence == Presence::BelowAFile) return {PathMatch::Status::MissingDirectory, {}};
        const Listed found = findInDirectory(resolved.empty() ? "/" : resolved, components[i]);
        if (found.outOfHandles) return {PathMatch::Status::OutOfHandles, {}};
        if (!found.name) {
            const bool last = i + 1 == components.size();
            return {last ? PathMatch::Status::MissingFile : PathMatch::Status::MissingDirectory, {}};
        }
        resolved += "/" + *found.name;
    }
    // Still empty only for an absolute path without components, such as "/".
    return {PathMatch::Status::Found, resolved.empty() ? "/" : resolved};
}

}  // namespace tallyvox::platform::posix
