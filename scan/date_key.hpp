#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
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
        // Whole pieces, as almost every date line has them: a key of six,
        // its bytes moved into place from the text's first eight taken as
        // one number, first byte highest (cheaper than six loads and shifts,
        // and this runs for every entry).
        std::uint64_t text = 0;
        std::memcpy(&text, dateText.data(), sizeof text);
        if constexpr (std::endian::native == std::endian::little) text = __builtin_bswap64(text);
        // Characters 7-8 to the top, 1-2 below them, 4-5 below those, the length last.
        const std::uint64_t order = (text << 48) | ((text >> 16) & 0x0000'ffff'0000'0000) |
                                    ((text >> 8) & 0x0000'0000'ffff'0000) | 6;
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
