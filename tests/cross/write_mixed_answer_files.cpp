// Writes the differential tests' answer files (support/mixed_answer_files.hpp)
// into a folder, so that the report of one build can be compared with
// another's on exactly those bytes: MIXED001.TXT and on, and ALL.TXT, those
// of them that hold no item too long, one after another with their end marks
// left out, long enough to be read ahead on a thread of its own.
// Usage: tallyvox_write_mixed_answer_files FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/mixed_answer_files.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    tallyvox::testing::MixedAnswerFiles files;
    // A file with an item past the item limit fails there: ALL.TXT leaves such files out.
    const std::string kOverLong(20000, 'y');
    std::string all;
    for (int round = 0; round < tallyvox::testing::MixedAnswerFiles::kRounds; ++round) {
        const std::string bytes = files.next();
        char name[32];
        std::snprintf(name, sizeof name, "MIXED%03d.TXT", round + 1);
        std::ofstream(folder / name, std::ios::binary) << bytes;
        if (bytes.find(kOverLong) != std::string::npos) continue;
        for (const char byte : bytes)
            if (byte != '\x1a') all += byte;
    }
    std::ofstream out(folder / "ALL.TXT", std::ios::binary);
    out << all;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write the files\n", argv[0]);
        return 1;
    }
    return 0;
}
