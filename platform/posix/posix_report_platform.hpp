// What the report for scripts runs on: the standard streams, the file system
// and the first parallel printer. No terminal is opened, no sound device, no
// signal handler installed: the report changes nothing it would have to undo.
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
