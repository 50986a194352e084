// A temporary directory for fixtures, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace tallyvox::testing {

class TempDirectory {
public:
    // A new folder of the system's temporary folder (/tmp, or Windows' own),
    // with a random name that no other test holds: creating it is the claim.
    TempDirectory() {
        std::random_device seed;
        std::mt19937_64 random(seed());
        const std::filesystem::path base =
#ifdef _WIN32
            std::filesystem::temp_directory_path();
#else
            "/tmp";
#endif
        do {
            path_ = base / ("tallyvox-files-" + std::to_string(random() % 1000000000000ULL));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempDirectory() { std::filesystem::remove_all(path_); }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes the bytes exactly as given; creates the directories on the way.
    std::string write(const std::string& relative, std::string_view bytes) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

}  // namespace tallyvox::testing
