// The code page 437 table as the POSIX rooms name it. The table stands beside
// the seam (platform/code_page_437.*), so that the logic, which sees nothing
// of the POSIX platform, shows the same characters; no system call here.
#pragma once

#include "platform/code_page_437.hpp"

namespace tallyvox::platform::posix {

using platform::codeOfCharacter;
using platform::glyphUtf8;
using platform::kCodePage437;

}  // namespace tallyvox::platform::posix
