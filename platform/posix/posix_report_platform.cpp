#include "platform/posix/posix_report_platform.hpp"

#include "platform/posix/files/posix_files.hpp"
#include "platform/posix/printer/posix_printer.hpp"
#include "platform/posix/process/posix_streams.hpp"

namespace tallyvox::platform::posix {

// Destroyed in reverse order: the printer is let go, then the files, then the
// buffered output is handed on.
struct PosixReportPlatform::Parts {
    PosixStreams streams;
    PosixFiles files{{}, PosixFiles::ReadAhead::OnAThreadOfItsOwn};  // read ahead while it is scanned
    PosixPrinter printer;
};

// A write to a closed pipe (standard output, a print server's socket) fails
// and is reported, instead of ending the process without a word.
PosixReportPlatform::PosixReportPlatform() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previousBrokenPipe_);
    parts_ = std::make_unique<Parts>();
}

PosixReportPlatform::~PosixReportPlatform() {
    parts_.reset();
    ::sigaction(SIGPIPE, &previousBrokenPipe_, nullptr);
}

StandardStreams& PosixReportPlatform::streams() { return parts_->streams; }
Files& PosixReportPlatform::files() { return parts_->files; }
Printer& PosixReportPlatform::printer() { return parts_->printer; }

}  // namespace tallyvox::platform::posix
