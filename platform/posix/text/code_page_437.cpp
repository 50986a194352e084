/*
 * Turns code page 437 codes into UTF-8 for the terminal and typed characters back into codes. Both
 * directions derive from the one array of characters, so an edit there changes what is shown and
 * what is recognised together. Each direction has its own lookup table, built on first use and
 * kept for the rest of the program. Showing a code is a plain index; finding a typed character is
 * a binary search that may come back empty.
 */
#include "platform/posix/text/code_page_437.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace tallyvox::platform::posix {

// Sixteen codes a row, 0x00 at the top left.
const std::array<char32_t, 256> kCodePage437 = {
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',  // 0x00
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',  // 0x10
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ',  U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',  // 0x20
    U'0',  U'1', U'2', U'3', U'4', U'5', U'6', U'7',  U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',  // 0x30
    U'@',  U'A', U'B', U'C', U'D', U'E', U'F', U'G',  U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',  // 0x40
    U'P',  U'Q', U'R', U'S', U'T', U'U', U'V', U'W',  U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_', // 0x50
    U'`',  U'a', U'b', U'c', U'd', U'e', U'f', U'g',  U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',  // 0x60
    U'p',  U'q', U'r', U's', U't', U'u', U'v', U'w',  U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',  // 0x80
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',  // 0x90
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',  // 0xA0
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',  // 0xB0
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',  // 0xC0
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',  // 0xD0
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',  // 0xE0
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',  // 0xF0
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

namespace {

constexpr int kFirstTypedCode = 32;  // below it the codes are control keys, not characters

// The bytes of one encoded character, counted by length rather than ended by a zero.
struct GlyphBytes {
    char bytes[4] = {};
    std::uint8_t length = 0;
};

// Picks one, two or three bytes by the size of the character. The last branch holds only up to
// U+FFFF, which covers the whole array; a larger character would need a four-byte form.
GlyphBytes encodeUtf8(char32_t c) {
    GlyphBytes out;
    auto put = [&](unsigned value) { out.bytes[out.length++] = char(value); };
    if (c < 0x80) {
        put(unsigned(c));
    } else if (c < 0x800) {
        // U+00E9 goes this way: 0xE9 >> 6 is 3, giving C3, and the low six bits are 0x29, giving
        // A9.
        put(0xC0 | unsigned(c >> 6));
        put(0x80 | unsigned(c & 0x3F));
    } else {
        // U+2302 goes this way: the top four bits give E2, the middle six 8C and the low six 82.
        put(0xE0 | unsigned(c >> 12));
        put(0x80 | unsigned((c >> 6) & 0x3F));
        put(0x80 | unsigned(c & 0x3F));
    }
    return out;
}

const std::array<GlyphBytes, 256>& glyphTable() {
    // The static table outlives every caller, so views into its bytes stay valid after the
    // function that made them returns.
    static const std::array<GlyphBytes, 256> table = [] {
        std::array<GlyphBytes, 256> built{};
        for (int code = 0; code < 256; ++code) built[std::size_t(code)] = encodeUtf8(kCodePage437[std::size_t(code)]);
        return built;
    }();
    return table;
}

// The way back, sorted by character for a binary search.
const std::vector<std::pair<char32_t, std::uint8_t>>& reverseTable() {
    static const std::vector<std::pair<char32_t, std::uint8_t>> table = [] {
        std::vector<std::pair<char32_t, std::uint8_t>> built;
        // Starting at 32 also settles the blank, which stands at both 0 and 32: a typed space can
        // only come back as 32.
        for (int code = kFirstTypedCode; code < 256; ++code)
            built.emplace_back(kCodePage437[std::size_t(code)], std::uint8_t(code));
        // Pairs compare by character first, the order the search in codeOfCharacter depends on.
        std::sort(built.begin(), built.end());
        return built;
    }();
    return table;
}

}  // namespace

std::string_view glyphUtf8(std::uint8_t code) {
    const GlyphBytes& glyph = glyphTable()[code];
    return {glyph.bytes, glyph.length};
}

std::optional<std::uint8_t> codeOfCharacter(char32_t character) {
    const auto& table = reverseTable();
    // Code 0 makes the probe the smallest pair for its character, so the search cannot step past
    // the entry. For U+00E9 it lands on the pair holding 0x82.
    const auto found = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, std::uint8_t>{character, 0});
    // Without a match the search stops at the next greater character, or at the end when there is
    // none, so both must be ruled out before the code is read.
    if (found == table.end() || found->first != character) return std::nullopt;
    return found->second;
}

}  // namespace tallyvox::platform::posix
