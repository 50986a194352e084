// Passing over items unread: a reader that only wants the items that may hold
// one byte (the report looks only at the items that may begin with it) lets
// the marks of the window tell where the others end, and never looks at them.
#pragma once

#include "devices/answer_file.hpp"

namespace tallyvox::devices {

// Moves the read position past the items ahead that hold no watched byte,
// exactly as reading them one by one would move it (the same blocks read, at
// the same points of the data, so the same failures), and stops at the start
// of the first that may hold it, that its line stops alone do not end (a
// quote, a line feed of its own, byte 0, the end mark), that outgrows the
// window, or at the end of the data. What is left is for the item reader.
// Pre: a disk file whose window is marked for its watched byte.
void passOverItemsWithoutWatchedByte(CharacterReader& reader);

}  // namespace tallyvox::devices
