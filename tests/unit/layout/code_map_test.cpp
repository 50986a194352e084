// docs/CODE-MAP.md names every source file of the folders it covers, and
// nothing else: a file added, renamed or removed without its line in the map
// fails here. The map's headings name a folder in backticks (`platform/sim/`);
// each list line under one begins with the files it describes, in backticks,
// before its colon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tallyvox {
namespace {

// The folders the map covers, each with everything below it.
const std::vector<std::string> kCoveredFolders = {"app",      "run",           "scan",  "devices", "screen",
                                                  "failures", "platform",      "bench", "fuzz",    "tests/support"};

bool isSource(const std::filesystem::path& file) { return file.extension() == ".cpp" || file.extension() == ".hpp"; }

// Every source file of the covered folders, as a path from the root.
std::set<std::string> sourceFiles(const std::filesystem::path& root) {
    std::set<std::string> files;
    for (const std::string& folder : kCoveredFolders) {
        if (!std::filesystem::is_directory(root / folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
            if (entry.is_regular_file() && isSource(entry.path()))
                files.insert(std::filesystem::relative(entry.path(), root).generic_string());
    }
    return files;
}

// The first text in backticks on the line, or nothing.
std::string firstQuoted(const std::string& line) {
    const std::size_t open = line.find('`');
    const std::size_t close = open == std::string::npos ? open : line.find('`', open + 1);
    return close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
}

// The files a list line names before its colon: "- `a.hpp`, `a.cpp`: ...".
std::vector<std::string> namedFiles(const std::string& line) {
    std::vector<std::string> names;
    std::size_t at = 2;  // past "- "
    while (at < line.size() && line[at] == '`') {
        const std::size_t close = line.find('`', at + 1);
        if (close == std::string::npos) break;
        names.push_back(line.substr(at + 1, close - at - 1));
        at = close + 1;
        if (line.compare(at, 2, ", ") == 0) at += 2;
    }
    return names;
}

// Each file the map names, as a path from the root, with how often it is named.
std::map<std::string, int> mappedFiles(const std::filesystem::path& map) {
    std::map<std::string, int> files;
    std::ifstream text(map);
    std::string folder;  // empty under a heading that names no folder (the glossary)
    for (std::string line; std::getline(text, line);) {
        if (line.starts_with("#")) {
            const std::string quoted = firstQuoted(line);
            folder = quoted.ends_with("/") ? quoted : std::string();
        } else if (!folder.empty() && line.starts_with("- `")) {
            for (const std::string& name : namedFiles(line)) ++files[folder + name];
        }
    }
    return files;
}

const std::filesystem::path kRoot = TALLYVOX_SOURCE_DIR;

TEST(CodeMap, NamesEverySourceFileOfTheFoldersItCovers) {
    const std::set<std::string> files = sourceFiles(kRoot);
    const std::map<std::string, int> mapped = mappedFiles(kRoot / "docs/CODE-MAP.md");
    ASSERT_TRUE(files.contains("app/main.cpp") && files.contains("platform/posix/terminal/sgr.hpp"))
        << "the walk found too little";
    ASSERT_TRUE(mapped.contains("app/main.cpp")) << "the map's lines were not read";
    for (const std::string& file : files) EXPECT_TRUE(mapped.contains(file)) << file << " has no line in docs/CODE-MAP.md";
}

TEST(CodeMap, NamesOnlyFilesThatAreThereAndEachOnce) {
    const std::set<std::string> files = sourceFiles(kRoot);
    for (const auto& [file, times] : mappedFiles(kRoot / "docs/CODE-MAP.md")) {
        EXPECT_TRUE(files.contains(file)) << "docs/CODE-MAP.md names " << file << ", which is not there";
        EXPECT_EQ(times, 1) << "docs/CODE-MAP.md names " << file << " more than once";
    }
}

}  // namespace
}  // namespace tallyvox
