// The terminal shows the console's code page 437 characters. The table stands
// beside the seam, in the enclosing namespace, so the logic shows the same
// characters; the POSIX rooms name it from here.
#pragma once

#include "platform/code_page_437.hpp"

namespace tallyvox::platform::posix {

using platform::codeOfCharacter;
using platform::glyphUtf8;
using platform::kCodePage437;

}  // namespace tallyvox::platform::posix
