/*
 * Makes outside bytes printable in one pass from left to right. Bytes from 0x80 up go through a
 * UTF-8 check, which lets a whole character pass or has a single byte escaped; lower bytes become
 * a letter escape, a hex escape or stay as they are. The helpers share no state, and every round
 * moves on by at least one byte, so the loop ends on any input.
 */
#include "failures/shown_text.hpp"

#include <cstddef>
#include <cstdint>

namespace tallyvox::failures {
namespace {

// The controls that have a letter of their own in a C string.
char namedEscape(std::uint8_t byte) {
    switch (byte) {
        case 0x07: return 'a';
        case 0x08: return 'b';
        case 0x09: return 't';
        case 0x0A: return 'n';
        case 0x0B: return 'v';
        case 0x0C: return 'f';
        case 0x0D: return 'r';
        case 0x1B: return 'e';
        case '\\': return '\\';
        default: return 0;
    }
}

void appendHexEscape(std::string& shown, std::uint8_t byte) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    shown.append("\\x").push_back(kHexDigits[byte >> 4]);
    shown.push_back(kHexDigits[byte & 0x0F]);
}

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The length of the UTF-8 character that begins at `at`, when a whole and
// well-formed one does and it is no C1 control; else 0.
std::size_t utf8CharacterLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return std::uint8_t(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // 0xC0 and 0xC1 could begin only overlong forms, and leads above 0xF4 only values past
    // 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Must precede the loop, which reads the following bytes unchecked.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i))) return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    constexpr std::uint32_t kShortestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = codePoint < kShortestOfLength[length];
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // C2 9B decodes to 0x9B, so it is refused and comes out as \xC2\x9B.
    const bool c1Control = codePoint >= 0x80 && codePoint <= 0x9F;
    if (overlong || surrogate || c1Control || codePoint > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::string shownText(std::string_view outside) {
    std::string shown;
    shown.reserve(outside.size());
    for (std::size_t at = 0; at < outside.size();) {
        const auto byte = std::uint8_t(outside[at]);
        if (byte >= 0x80) {
            if (const std::size_t length = utf8CharacterLength(outside, at)) {
                shown.append(outside.substr(at, length));
                at += length;
            } else {
                appendHexEscape(shown, byte);
                // Only the refused byte is passed, so a good character right after it survives: C3
                // 41 gives \xC3A.
                ++at;
            }
            continue;
        }
        // Asked before the range test, or a line feed would come out as \x0A. Doubling the
        // backslash keeps a typed \n distinct from a real line feed.
        if (const char letter = namedEscape(byte)) {
            shown.push_back('\\');
            shown.push_back(letter);
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHexEscape(shown, byte);
        } else {
            shown.push_back(char(byte));
        }
        ++at;
    }
    return shown;
}

}  // namespace tallyvox::failures
