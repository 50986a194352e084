// The folders stand one above another, and every include points down:
// the run above scan, scan above devices, devices above screen, screen above failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace tallyvox {
namespace {

TEST(IncludeDirection, NoFolderIncludesOneAboveIt) {
    const std::map<std::string, std::set<std::string>> mayInclude = {
        {"failures", {"failures"}},
        {"screen", {"screen", "failures", "platform"}},
        {"devices", {"devices", "screen", "failures", "platform"}},
        {"scan", {"scan", "devices", "screen", "failures", "platform"}},
        {"run", {"run", "scan", "devices", "screen", "failures", "platform"}},
    };
    const std::filesystem::path root = TALLYVOX_SOURCE_DIR;
    for (const auto& [folder, allowed] : mayInclude)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            std::ifstream source(entry.path());
            for (std::string line; std::getline(source, line);) {
                const std::size_t slash = line.find('/');
                if (!line.starts_with("#include \"") || slash == std::string::npos) continue;  // a file the build writes
                const std::string included = line.substr(10, slash - 10);
                EXPECT_TRUE(allowed.contains(included))
                    << std::filesystem::relative(entry.path(), root).string() << ": " << line;
            }
        }
}

}  // namespace
}  // namespace tallyvox
