#include "scan/date_key.hpp"

#include <algorithm>

namespace tallyvox::scan {
namespace {

// Two characters from position (counted from 0), cut short at the end of the text.
std::string_view piece(std::string_view text, std::size_t position) {
    if (position >= text.size()) return {};
    return text.substr(position, 2);
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A key's year piece is whole only when the date text reached character 8, and
// then only such a key is six characters long.
bool hasTwoDigitYear(const DateKey& key) {
    return key.size() == 6 && isAsciiDigit(key[0]) && isAsciiDigit(key[1]);
}

// The century of a two-digit year as strptime's %y takes it: 69 to 99 are of
// the 1900s, 00 to 68 of the 2000s.
int centuryOf(const DateKey& key) {
    const int year = (key[0] - '0') * 10 + (key[1] - '0');
    return year >= 69 ? 19 : 20;
}

}  // namespace

DateKey makeDateKey(std::string_view dateText) {
    // Gathered in place and made a text once: this runs for every entry of the file.
    char key[6];
    std::size_t length = 0;
    const auto take = [&](std::size_t position) {
        const std::string_view two = piece(dateText, position);
        for (std::size_t i = 0; i < two.size(); ++i) key[length++] = two[i];
    };
    take(6);
    take(0);
    take(3);
    return DateKey(key, length);
}

bool keyIsOnOrAfter(const DateKey& key, const DateKey& scanKey) {
    // Boards still running write 12-24-26: the century in front of each year
    // keeps an entry of 2000 and later after one of the 1990s.
    if (hasTwoDigitYear(key) && hasTwoDigitYear(scanKey)) {
        const int century = centuryOf(key);
        const int scanCentury = centuryOf(scanKey);
        if (century != scanCentury) return century > scanCentury;
    }
    // By unsigned code, and a prefix is the lesser. Keys are at most six
    // characters, so the loop costs less than a call of the library's compare.
    const std::size_t common = std::min(key.size(), scanKey.size());
    for (std::size_t i = 0; i < common; ++i)
        if (key[i] != scanKey[i]) return static_cast<unsigned char>(key[i]) > static_cast<unsigned char>(scanKey[i]);
    return key.size() >= scanKey.size();
}

OutputMode outputModeOf(std::string_view modeText) {
    if (modeText == "P") return OutputMode::Print;
    if (modeText == "B") return OutputMode::Both;
    return OutputMode::View;
}

}  // namespace tallyvox::scan
