/*
 * Points descriptor 2 itself at /dev/null, keeping a duplicate to put back, so output that
 * bypasses stdio is silenced too.
 */
#include "platform/posix/sound/quiet_standard_error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tallyvox::platform::posix {

QuietStandardError::QuietStandardError() {
    std::fflush(stderr);
    savedFd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (savedFd_ < 0) return;
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere < 0) {
        close(savedFd_);
        savedFd_ = -1;
        return;
    }
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
}

QuietStandardError::~QuietStandardError() {
    if (savedFd_ < 0) return;
    // Flushed first, or text buffered while quiet would come out after the restore.
    std::fflush(stderr);
    dup2(savedFd_, STDERR_FILENO);
    close(savedFd_);
}

}  // namespace tallyvox::platform::posix
