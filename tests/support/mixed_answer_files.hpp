// The answer files of the differential tests, made of the cases that can fool
// a reader that trusts the line stops alone: quotes, line feeds of their own,
// byte 0, the end mark, blanks and tabs before "From:", an F anywhere,
// carriage returns at block ends, items longer than the window. The same
// seed gives the same files on every machine (std::mt19937 is defined to the
// bit), so the files a test compares on can be written out and read by a
// build for another processor.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace tallyvox::testing {

// Pieces of an answer file, with separators between them.
inline std::string makeMixedAnswerFile(std::mt19937& random, std::size_t pieces) {
    using namespace std::string_literals;
    static const std::vector<std::string> kPieces = {
        "From: JOHN SMITH", "From: MARY, JONES", "08-15-90 (14:22)", "01-02-89", "12-31-99", "Q: Age?", "A: 34",
        "  From: BLANKS FIRST", "\tFrom: A TAB FIRST", " \t From: BOTH", "Fine", "A: FROM: NO", "From:",
        "\"From: QUOTED\"", "\"08-20-90\"", "\"OPEN QUOTE", "SAID \"HI\" THEN",
        "Fr\0om: NUL INSIDE"s, "A\0From: NOT AFTER A NUL"s,
        "\nFrom: AFTER A LINE FEED", "From: TRAILING   ", "x", "", "   ", "A: F", "Q: Comments, if any",
    };
    static const std::vector<std::string> kSeparators = {"\r\n", "\r\n", "\r\n", ",", ", ", "\r", "\n", "\r\n\n",
                                                         "\n\r", ",\r\n", "\r\r\n"};
    std::string file;
    for (std::size_t i = 0; i < pieces; ++i) {
        const unsigned roll = random() % 1000;
        if (roll == 0) {
            file += std::string(20000 + random() % 16000, 'y');  // outgrows the window, now and then the item limit
        } else if (roll < 40) {
            file += std::string(random() % 600, 'z');  // moves the next stops across block ends
        } else {
            const std::string& piece = kPieces[random() % kPieces.size()];
            file += piece;
        }
        file += kSeparators[random() % kSeparators.size()];
    }
    if (random() % 8 == 0) file += std::string(1, '\x1a') + "From: AFTER THE END MARK\r\n08-15-90\r\n";
    if (random() % 8 == 0) file += "From: LAST";  // a from line with no date line after it
    return file;
}

// The differential tests' files, one after another: the same sequence on
// every machine.
class MixedAnswerFiles {
public:
    static constexpr int kRounds = 300;
    static constexpr const char* kSince = "01-01-90";  // the date the tests select from

    std::string next() { return makeMixedAnswerFile(random_, 20 + random_() % 2000); }

private:
    std::mt19937 random_{1990};
};

}  // namespace tallyvox::testing
