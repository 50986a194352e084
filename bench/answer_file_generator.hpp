// The answer files of the benchmarks: made-up callers with answers of varying
// length, CR LF lines, an entry every 13 lines, dated 1989 to 1991; the same
// bytes on every run.
#pragma once

#include <sys/statvfs.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tallyvox::bench {

inline constexpr int kLinesPerEntry = 13;

class AnswerFileWriter {
public:
    explicit AnswerFileWriter(const std::filesystem::path& path) : out_(path, std::ios::binary) {}

    std::size_t writeEntries(std::size_t bytesWanted) {
        static constexpr std::string_view kNames[] = {"JOHN SMITH", "MARY JONES", "BOB MILLER", "SUE O'HARA",
                                                      "RANDY WILLIAMSON", "AL K", "PAT VAN DER BERG"};
        static constexpr std::string_view kQuestions[] = {
            "Q: What speed is your modem?", "Q: How did you hear about this board?", "Q: Age?",
            "Q: Which conferences do you read most often?", "Q: Comments for the sysop"};
        static constexpr std::string_view kAnswers[] = {
            "A: 2400", "A: A friend from the user group told me about it",
            "A: 9600 baud, a USRobotics Courier HST", "A: 34", "A: Programming, games and the swap shop",
            "A: Keep up the good work! The file section is the best in town."};
        std::size_t written = 0;
        while (written < bytesWanted) {
            line("From: " + std::string(kNames[next() % std::size(kNames)]) + " #" + std::to_string(entries_));
            char date[32];
            std::snprintf(date, sizeof date, "%02u-%02u-%02u %02u:%02u", next() % 12 + 1, next() % 28 + 1,
                          next() % 3 + 89, next() % 24, next() % 60);
            line(date);
            for (int i = 2; i < kLinesPerEntry; ++i)
                line(i % 2 == 0 ? kQuestions[next() % std::size(kQuestions)] : kAnswers[next() % std::size(kAnswers)]);
            ++entries_;
            written = bytes_;
        }
        return entries_;
    }

private:
    void line(std::string_view text) {
        out_ << text << "\r\n";
        bytes_ += text.size() + 2;
    }
    unsigned next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) & 0x7FFF;
    }

    std::ofstream out_;
    std::size_t bytes_ = 0;
    std::size_t entries_ = 0;
    unsigned state_ = 1990;
};

// Whether a file of this size may be written in the directory and still leave
// room for everyone else on the machine.
inline bool roomFor(const std::filesystem::path& directory, std::size_t megabytes) {
    constexpr std::size_t kBytesPerMb = 1024 * 1024;
    struct statvfs status{};
    if (::statvfs(directory.c_str(), &status) != 0) return false;
    return std::size_t(status.f_bavail) * status.f_frsize / kBytesPerMb >= 2 * megabytes + 512;
}

}  // namespace tallyvox::bench
