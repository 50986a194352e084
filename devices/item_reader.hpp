// Reading one item: gathering its raw text from the channel, then making the
// value from the raw text.
#pragma once

#include <new>
#include <string>

#include "devices/answer_file.hpp"
#include "failures/fatal_error.hpp"

namespace tallyvox::devices {

// Counted with one closing character, the raw text of an item holds at most this many.
inline constexpr std::size_t kItemLimitCharacters = 32767;

// The next item, consumed together with its terminator. Throws FatalError 62 when
// the end is met before a character that is not a blank, 5 beyond the item limit,
// 14 when the memory for texts runs out.
std::string readItemFrom(CharacterReader& reader);

static_assert(kDiskBlockBytes < kItemLimitCharacters, "an item within one block is never too long");

// The common case, handed out at once: a line in the block that begins with a
// character that needs no rule and ends with a comma or a carriage return (and
// its line feed) before the end of the block, with nothing to drop on the way.
// It gives what the two stages give; anything else is left to them.
[[gnu::always_inline]] inline bool takeSimpleItem(CharacterReader& reader, std::string& value) {
    const std::span<const std::uint8_t> bytes = reader.buffered();
    if (bytes.empty()) return false;
    const std::uint8_t first = bytes[0];
    if (first == kBlankByte || first == kTabByte || first == kQuoteByte) return false;
    const std::size_t length = reader.nextLineStop();
    if (length == 0 || length == bytes.size()) return false;
    std::size_t consumed = length + 1;
    if (bytes[length] == kCarriageReturnByte) {
        if (consumed == bytes.size()) return false;  // the line end step would read the next block
        if (bytes[consumed] == kLineFeedByte) ++consumed;
    } else if (bytes[length] != kCommaByte) {
        return false;
    }
    std::size_t kept = length;
    while (bytes[kept - 1] == kBlankByte) --kept;  // stops at the first character, which is no blank
    try {
        value.assign(reinterpret_cast<const char*>(bytes.data()), kept);
    } catch (const std::bad_alloc&) {
        throw failures::FatalError(failures::message::kOutOfStringSpace);
    }
    reader.skipBuffered(consumed);
    return true;
}

}  // namespace tallyvox::devices
