#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/scan_types.hpp"

namespace tallyvox::scan {

// Characters 7-8, 1-2 and 4-5 of the date text (counted from 1), each piece cut
// short at the end of the text. Nothing is validated: 8-1-90 gives "8--9".
DateKey makeDateKey(std::string_view dateText);

// Byte by byte by unsigned code; where one key begins the other, the shorter is
// the lesser. When both keys have a year of two ASCII digits, the year's century
// comes first: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
bool keyIsOnOrAfter(std::string_view key, std::string_view scanKey);

// The century of a two-digit year as strptime's %y takes it: 69 to 99 are of
// the 1900s, 00 to 68 of the 2000s; 0 when the two are not ASCII digits.
constexpr int centuryOfYear(char tens, char ones) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(tens) || !isDigit(ones)) return 0;
    return (tens - '0') * 10 + (ones - '0') >= 69 ? 19 : 20;
}

// The century rule: where both keys have a two-digit year (a century not 0)
// and the centuries differ, the century alone decides; else the bytes do.
constexpr bool centuriesDecide(int century, int scanCentury) {
    return century != 0 && scanCentury != 0 && century != scanCentury;
}

// keyIsOnOrAfter(makeDateKey(dateText), scanKey) for one scan key, made once
// for a whole file: the selection asks it for every entry, so a key is packed
// into one number (its bytes first, then its length) and no text is made.
class ScanFromKey {
public:
    // Pre: a key makeDateKey made (at most six bytes).
    explicit ScanFromKey(std::string_view scanKey);

    bool admits(std::string_view dateText) const {
        if (dateText.size() < 8) [[unlikely]]
            return admitsShortText(dateText);
        // Whole pieces, as almost every date line has them: a key of six.
        const auto byte = [dateText](std::size_t at, int shift) {
            return std::uint64_t(static_cast<unsigned char>(dateText[at])) << shift;
        };
        const std::uint64_t order =
            byte(6, 56) | byte(7, 48) | byte(0, 40) | byte(1, 32) | byte(3, 24) | byte(4, 16) | 6;
        return admitsKey({order, centuryOfYear(dateText[6], dateText[7])});
    }

private:
    // A key of at most six bytes in one number that orders as the key does:
    // the bytes from the top, zeros after them, the length in the lowest byte.
    struct Packed {
        std::uint64_t order = 0;
        int century = 0;  // of a two-digit year; 0 for none
    };
    static Packed packedKey(std::string_view key);
    bool admitsShortText(std::string_view dateText) const;
    bool admitsKey(const Packed& key) const {
        if (centuriesDecide(key.century, packed_.century)) return key.century > packed_.century;
        return key.order >= packed_.order;
    }

    Packed packed_;
};

// Exactly "P" is Print, exactly "B" Both; any other text is View.
OutputMode outputModeOf(std::string_view modeText);

}  // namespace tallyvox::scan
