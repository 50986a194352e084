// The end of a report whose standard output was a pipe with no reader left
// (| head -1), as filters end there: by SIGPIPE, so the shell sees 141 and
// `set -o pipefail` a failure, without a word on standard error.
#pragma once

namespace tallyvox::platform::posix {

// Pre: the report has closed what it opened and the caller's SIGPIPE
// disposition is back. Where the caller left SIGPIPE to its default action,
// the process ends by it here; where the caller ignores it (as some shells
// and daemons do), it stays ignored, standard error gets the one line
// "tallyvox: cannot write to standard output: Broken pipe" and the exit code
// returned is 1.
int endByBrokenPipe();

}  // namespace tallyvox::platform::posix
