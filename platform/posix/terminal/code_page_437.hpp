// The terminal shows the console's code page 437 characters as the table of
// the screen has them.
#pragma once

#include "screen/code_page_437.hpp"

namespace tallyvox::platform::posix {

using screen::codeOfCharacter;
using screen::glyphUtf8;
using screen::kCodePage437;

}  // namespace tallyvox::platform::posix
