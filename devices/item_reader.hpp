// Reading one item: gathering its raw text from the channel, then making the
// value from the raw text.
#pragma once

#include <string>

#include "devices/answer_file.hpp"

namespace tallyvox::devices {

// Counted with one closing character, the raw text of an item holds at most this many.
inline constexpr std::size_t kItemLimitCharacters = 32767;

// The next item, consumed together with its terminator. Throws FatalError 62 when
// the end is met before a character that is not a blank, 5 beyond the item limit,
// 14 when the memory for texts runs out.
std::string readItemFrom(CharacterReader& reader);

}  // namespace tallyvox::devices
