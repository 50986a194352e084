// What the report for scripts runs on: the standard streams, the file system
// and the first parallel printer. No terminal is opened and no sound device;
// the signal handlers give back what the report changed (a terminal read as
// the file, a terminal printer) and cancel an open print job.
#pragma once

#include <signal.h>

#include <memory>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

class PosixReportPlatform : public ReportPlatform {
public:
    PosixReportPlatform();
    ~PosixReportPlatform() override;
    PosixReportPlatform(const PosixReportPlatform&) = delete;
    PosixReportPlatform& operator=(const PosixReportPlatform&) = delete;

    StandardStreams& streams() override;
    Files& files() override;
    Printer& printer() override;

private:
    struct Parts;
    struct sigaction previousBrokenPipe_{};
    std::unique_ptr<Parts> parts_;
};

// The end of a report whose standard output was a pipe with no reader left
// (| head -1), as filters end there: by SIGPIPE, so the shell sees 141 and
// `set -o pipefail` a failure, without a word on standard error.
// Pre: the report's platform is gone, so the caller's SIGPIPE disposition is
// back. Where the caller left SIGPIPE to its default action, the process ends
// by it here; where the caller ignores it (as some shells and daemons do), it
// stays ignored, standard error gets the one line "tallyvox: cannot write to
// standard output: Broken pipe" and the exit code returned is 1.
int endByBrokenPipe();

}  // namespace tallyvox::platform::posix
