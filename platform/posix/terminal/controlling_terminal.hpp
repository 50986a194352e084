// Whether the run has the terminal its standard streams promise. A stream that
// is a terminal makes the run draw its screen and take its keys there, through
// the controlling terminal (/dev/tty); a process started without one (by
// setsid, say) would draw nothing and could take no key.
#pragma once

#include <optional>
#include <string>

namespace tallyvox::platform::posix {

// Why the run cannot start, in one line for standard error; nothing when it
// can: the controlling terminal opens, or neither standard input nor standard
// output is a terminal (a scripted run needs none).
std::optional<std::string> missingTerminalReason();

}  // namespace tallyvox::platform::posix
