// Passing over items unread: a reader that only wants the items whose values
// may begin with a prefix (the report wants those that begin with "From:")
// lets the window's marks of the prefix's first byte and of the rare bytes
// tell where the other items end, and never looks at them one by one.
#pragma once

#include <cstdint>

#include "devices/answer_file.hpp"

namespace tallyvox::devices {

// Moves the read position past the items ahead that hold no pass stop (the
// watched byte, a quote, a line feed of their own, byte 0, the end mark),
// exactly as reading them one by one would move it (the same blocks read, at
// the same points of the data, so the same failures), and stops at the start
// of the first that holds one, of one that outgrows the window, or at the end
// of the data. What is left is for the item reader.
// Pre: a disk file that passes over items (AnswerFile::passOverItems).
void passOverItemsAhead(CharacterReader& reader);

// The same pass for a reader that notes every item, those passed over too,
// over the window alone: it reads no block (the item reader reads it, when
// and where reading every item would, so a read that fails or waits comes
// after the items before it were noted), and gives how many items it passed.
std::uint64_t passOverItemsOfWindow(CharacterReader& reader);

}  // namespace tallyvox::devices
