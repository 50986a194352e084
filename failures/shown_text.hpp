// Text that comes from outside the program (a file name, an argument, a line
// of the answer file) as a line on standard error shows it: a control
// character is written as the escape GNU tools write in their messages, so
// that no byte of it can move the cursor, recolour or retitle the terminal
// the line lands on, and the reader still sees which bytes were there.
#pragma once

#include <string>
#include <string_view>

namespace tallyvox::failures {

// \a \b \t \n \v \f \r \e for their controls, \\ for a backslash, \xHH for
// every other byte below 32, for 127, for a C1 control (0x80 to 0x9F, alone or
// written in UTF-8) and for a byte that is not part of a UTF-8 character.
// Every other character, UTF-8 letters included, stays as it is.
std::string shownText(std::string_view outside);

}  // namespace tallyvox::failures
