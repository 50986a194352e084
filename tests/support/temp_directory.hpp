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
    // A new folder of /tmp with a random name that no other test holds:
    // creating it is the claim. Under Wine "/tmp" is the same folder, on the
    // current drive (Z:, the Linux root), so the paths the tests hand the
    // program need no drive letter there either.
    TempDirectory() {
        std::random_device seed;
        std::mt19937_64 random(seed());
        do {
            path_ = "/tmp/tallyvox-files-" + std::to_string(random() % 1000000000000ULL);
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
