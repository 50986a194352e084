// The answer files of the benchmarks: made-up callers with answers of varying
// length, CR LF lines, an entry every 13 lines, dated 1989 to 1991; the same
// bytes on every run. The answers are whole phrases, or as callers type them:
// one to four phrases with commas between, where every comma ends an item.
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

enum class Answers { Plain, WithCommas };

class AnswerFileWriter {
public:
    explicit AnswerFileWriter(const std::filesystem::path& path, Answers answers = Answers::Plain)
        : out_(path, std::ios::binary), answers_(answers) {}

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
            for (int i = 2; i < kLinesPerEntry; ++i) {
                if (i % 2 == 0)
                    line(kQuestions[next() % std::size(kQuestions)]);
                else if (answers_ == Answers::Plain)
                    line(kAnswers[next() % std::size(kAnswers)]);
                else
                    line(answerWithCommas());
            }
            ++entries_;
            written = bytes_;
        }
        return entries_;
    }

private:
    // "A: " and one to four phrases, a comma and a blank between two.
    std::string answerWithCommas() {
        static constexpr std::string_view kPhrases[] = {
            "Programming", "games and swaps", "9600 baud", "a USRobotics Courier HST", "the file section",
            "Keep up the good work", "a friend from the user group", "34", "the message bases", "ANSI art"};
        std::string answer = "A: ";
        const unsigned phrases = next() % 4 + 1;
        for (unsigned i = 0; i < phrases; ++i) {
            if (i > 0) answer += ", ";
            answer += kPhrases[next() % std::size(kPhrases)];
        }
        return answer;
    }
    void line(std::string_view text) {
        out_ << text << "\r\n";
        bytes_ += text.size() + 2;
    }
    unsigned next() {
        state_ = state_ * 1103515245u + 12345u;
        return (state_ >> 16) & 0x7FFF;
    }

    std::ofstream out_;
    Answers answers_;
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
