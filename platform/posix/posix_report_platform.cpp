#include "platform/posix/posix_report_platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/files/posix_files.hpp"
#include "platform/posix/printer/posix_printer.hpp"
#include "platform/posix/process/posix_signals.hpp"
#include "platform/posix/process/posix_streams.hpp"

namespace tallyvox::platform::posix {

// Destroyed in reverse order: the printer is let go, then the files, then the
// buffered output is handed on.
struct PosixReportPlatform::Parts {
    PosixStreams streams;
    // Read ahead while it is scanned. A terminal given as the file is given
    // back also when a signal ends the report, and its Ctrl-C ends it.
    PosixFiles files{{signals::attachOtherTerminal, signals::detachOtherTerminal},
                     PosixFiles::ReadAhead::OnAThreadOfItsOwn,
                     PosixFiles::SignalKeys::AsSignals};
    PosixPrinter printer;
};

// A write to a closed pipe (standard output, a print server's socket) fails
// and is reported, instead of ending the process without a word.
PosixReportPlatform::PosixReportPlatform() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previousBrokenPipe_);
    // The terminals the report changes (one read as the file, a terminal
    // printer) are given back, and an open print job cancelled, when a
    // signal ends it; the handlers stand before any of them is touched.
    signals::install(signals::BrokenPipe::LeftAsItIs);
    parts_ = std::make_unique<Parts>();
}

PosixReportPlatform::~PosixReportPlatform() {
    parts_.reset();
    signals::uninstall();
    ::sigaction(SIGPIPE, &previousBrokenPipe_, nullptr);
}

StandardStreams& PosixReportPlatform::streams() { return parts_->streams; }
Files& PosixReportPlatform::files() { return parts_->files; }
Printer& PosixReportPlatform::printer() { return parts_->printer; }

int endByBrokenPipe() {
    struct sigaction now{};
    ::sigaction(SIGPIPE, nullptr, &now);
    if (now.sa_handler != SIG_IGN) {
        struct sigaction byDefault{};
        byDefault.sa_handler = SIG_DFL;
        ::sigemptyset(&byDefault.sa_mask);
        ::sigaction(SIGPIPE, &byDefault, nullptr);
        sigset_t pipeOnly;
        ::sigemptyset(&pipeOnly);
        ::sigaddset(&pipeOnly, SIGPIPE);
        ::pthread_sigmask(SIG_UNBLOCK, &pipeOnly, nullptr);  // a blocked one would only wait
        ::raise(SIGPIPE);
    }
    const std::string line = std::string("tallyvox: cannot write to standard output: ") + std::strerror(EPIPE) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    return 1;
}

}  // namespace tallyvox::platform::posix
