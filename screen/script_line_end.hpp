// The line ends of a redirected standard input: a script ends an entry with a
// carriage return, a line feed, or a pair of the two in either order, and
// each of them is one Enter. No operating system here.
#pragma once

#include <cstdint>

namespace tallyvox::screen {

inline constexpr std::uint8_t kEnterCode = 13;
inline constexpr std::uint8_t kScriptLineFeed = 10;

// Whether a byte of the script ends an entry.
constexpr bool endsScriptLine(std::uint8_t byte) { return byte == kEnterCode || byte == kScriptLineFeed; }

// Whether the byte after a line end goes with it: CR LF and LF CR are one Enter each.
constexpr bool pairsWithLineEnd(std::uint8_t lineEnd, std::uint8_t next) {
    return endsScriptLine(lineEnd) && endsScriptLine(next) && next != lineEnd;
}

static_assert(pairsWithLineEnd(13, 10) && pairsWithLineEnd(10, 13));
static_assert(!pairsWithLineEnd(13, 13) && !pairsWithLineEnd(10, 10) && !pairsWithLineEnd('A', 10));

}  // namespace tallyvox::screen
