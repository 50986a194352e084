// Passing over items unread: a reader that only wants the items whose values
// may begin with a prefix (the report wants those that begin with "From:")
// looks for the few bytes that matter in one pass over the window, a vector
// lane at a time, and never looks at the other items one by one.
#pragma once

#include <string_view>

#include "devices/answer_file.hpp"

namespace tallyvox::devices {

// Moves the read position past the items ahead whose values do not begin
// with the prefix, exactly as reading them one by one would move it (the same
// blocks read, at the same points of the data, so the same failures), and
// stops at the start of the first whose value may, of the first that its item
// ends alone do not end (a quote, a line feed of its own, byte 0, the end
// mark), of one that outgrows the window, or at the end of the data. What is
// left is for the item reader.
// Pre: a disk file that passes over items; the prefix is not empty and its
// first byte is no blank, tab or quote.
void passOverItemsNotBeginningWith(CharacterReader& reader, std::string_view prefix);

}  // namespace tallyvox::devices
