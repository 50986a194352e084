// What an errno of the file calls means to the program: a refusal with its
// reason, or a hardware fault.
#pragma once

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// Pre: error is the errno of a failed open(2) (not EINTR).
OpenResult openFailureOf(int error);
// Pre: error is the errno of a failed read(2) (not EINTR).
ReadResult readFailureOf(int error);
// Pre: error is the errno of a failed close(2) (not EINTR).
CloseResult closeFailureOf(int error);

}  // namespace tallyvox::platform::posix
