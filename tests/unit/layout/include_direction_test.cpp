// The folders stand one above another, and every include points down:
// app above run, run above scan, scan above devices, devices above screen,
// screen above failures; the logic sees the platform only through the headers
// at platform/'s root.
// The POSIX platform's rooms lean on one another only where named below, and
// the simulated platform borrows nothing from the POSIX one but its files;
// the same holds of the Windows platform's rooms and files.
// The rules are as narrow as the code: an arrow that no include takes fails
// too, so that a folder's rule says what it leans on, not what it once might.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace tallyvox {
namespace {

// Each folder of the program and the folders its files may include from.
const std::map<std::string, std::set<std::string>>& mayInclude() {
    static const std::map<std::string, std::set<std::string>> rules = {
        {"app", {"app", "run", "failures", "platform/posix"}},
        {"run", {"run", "scan", "devices", "screen", "failures", "platform"}},
        {"scan", {"scan", "devices", "screen", "platform"}},
        {"devices", {"devices", "failures", "platform"}},
        {"screen", {"screen", "failures", "platform"}},
        {"failures", {"failures"}},
        {"platform", {"platform"}},
        {"platform/sound", {"platform/sound", "platform"}},
        {"platform/sim", {"platform/sim", "platform", "platform/posix/files", "platform/windows/files"}},
        {"platform/posix",
         {"platform/posix", "platform", "platform/posix/files", "platform/posix/keys", "platform/posix/printer",
          "platform/posix/process", "platform/posix/sound", "platform/posix/terminal"}},
        {"platform/posix/files", {"platform/posix/files", "platform/posix/process", "platform"}},
        {"platform/posix/process", {"platform/posix/process", "platform"}},
        {"platform/posix/sound", {"platform/posix/sound", "platform/posix/process", "platform/sound", "platform"}},
        {"platform/posix/terminal", {"platform/posix/terminal", "platform/posix/process", "platform"}},
        {"platform/posix/keys",
         {"platform/posix/keys", "platform/posix/terminal", "platform/posix/process", "platform"}},
        {"platform/posix/printer", {"platform/posix/printer", "platform/posix/process", "platform"}},
        {"platform/windows",
         {"platform/windows", "platform", "platform/windows/console", "platform/windows/files",
          "platform/windows/keys", "platform/windows/printer", "platform/windows/process",
          "platform/windows/sound", "app", "run"}},
        {"platform/windows/files", {"platform/windows/files", "platform"}},
        {"platform/windows/process", {"platform/windows/process", "platform"}},
        {"platform/windows/console", {"platform/windows/console", "platform/windows/process", "platform"}},
        {"platform/windows/keys", {"platform/windows/keys", "platform/windows/console", "platform"}},
        {"platform/windows/sound",
         {"platform/windows/sound", "platform/windows/process", "platform/sound", "platform"}},
        {"platform/windows/printer", {"platform/windows/printer", "platform"}},
    };
    return rules;
}

// The folders that are not the program: they may include anything of it.
const std::set<std::string> kOutsideTheProgram = {"tests", "bench", "fuzz", "docs", "examples", "man",
                                                  "packaging", "scripts", "cmake"};

bool isSource(const std::filesystem::path& file) { return file.extension() == ".cpp" || file.extension() == ".hpp"; }

// Every folder under the root holding a source file of the program, as a path from the root.
std::set<std::string> programFolders(const std::filesystem::path& root) {
    std::set<std::string> folders;
    for (auto entry = std::filesystem::recursive_directory_iterator(root); entry != decltype(entry)(); ++entry) {
        const std::string relative = std::filesystem::relative(entry->path(), root).generic_string();
        if (entry->is_directory() && entry.depth() == 0 &&
            (kOutsideTheProgram.contains(relative) || relative.starts_with(".") || relative.starts_with("build")))
            entry.disable_recursion_pending();
        else if (entry->is_regular_file() && isSource(entry->path()))
            folders.insert(std::filesystem::relative(entry->path().parent_path(), root).generic_string());
    }
    return folders;
}

// Calls visit(file, line, included folder) for each include of a folder of the
// program by a source file that stands directly in the folder given.
template <typename Visit>
void forEachInclude(const std::filesystem::path& root, const std::string& folder, Visit visit) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
        if (!entry.is_regular_file() || !isSource(entry.path())) continue;
        std::ifstream source(entry.path());
        for (std::string line; std::getline(source, line);) {
            if (!line.starts_with("#include \"")) continue;
            const std::string path = line.substr(10, line.find('"', 10) - 10);
            const std::size_t slash = path.rfind('/');
            if (slash == std::string::npos) continue;  // a file the build writes
            visit(std::filesystem::relative(entry.path(), root).string(), line, path.substr(0, slash));
        }
    }
}

TEST(IncludeDirection, NoFolderIncludesOneAboveIt) {
    const std::filesystem::path root = TALLYVOX_SOURCE_DIR;
    for (const auto& [folder, allowed] : mayInclude()) {
        if (!std::filesystem::is_directory(root / folder)) continue;  // a room not written yet
        forEachInclude(root, folder, [&](const std::string& file, const std::string& line, const std::string& included) {
            EXPECT_TRUE(allowed.contains(included)) << file << ": " << line;
        });
    }
}

// An arrow the rules allow and no include takes is taken out of the rules:
// it would let a new include point the wrong way unasked.
TEST(IncludeDirection, EveryAllowedArrowIsTaken) {
    const std::filesystem::path root = TALLYVOX_SOURCE_DIR;
    for (const auto& [folder, allowed] : mayInclude()) {
        if (!std::filesystem::is_directory(root / folder)) continue;  // a room not written yet
        std::set<std::string> taken;
        forEachInclude(root, folder, [&](const std::string&, const std::string&, const std::string& included) {
            taken.insert(included);
        });
        for (const std::string& other : allowed)
            EXPECT_TRUE(other == folder || taken.contains(other))
                << folder << " may include from " << other << ", which none of its files does";
    }
}

// A new folder has to say where it stands before its includes are checked.
TEST(IncludeDirection, EveryFolderOfTheProgramHasItsRule) {
    const std::set<std::string> found = programFolders(TALLYVOX_SOURCE_DIR);
    ASSERT_TRUE(found.contains("app") && found.contains("platform/posix/terminal")) << "the walk found too little";
    for (const std::string& folder : found) EXPECT_TRUE(mayInclude().contains(folder)) << folder << " has no rule";
}

}  // namespace
}  // namespace tallyvox
