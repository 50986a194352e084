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

}  // namespace tallyvox::platform::posix
