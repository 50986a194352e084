// A printer reached through a print server (CUPS): a queue of the server that
// CUPS_SERVER or the client settings name, the default destination, or a
// printer's own ipp:// or ipps:// URI. One job per run: a UTF-8 text document,
// created at the first byte and streamed as the report is printed.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

class CupsPrinter : public Printer {
public:
    // The longest wait for the server to connect or to answer a request, so
    // that a server that is gone or hung ends the run within seconds.
    static constexpr std::chrono::milliseconds kAnswerBound{3000};
    // The longest the server may leave sent data untaken before the printer
    // is taken as not ready. A printer's own server may take data as it prints.
    static constexpr std::chrono::milliseconds kStallBound{30000};
    // How often the job's state is asked while its document streams, so that
    // a job cancelled at the server ends the run soon.
    static constexpr std::chrono::milliseconds kJobLookInterval{2000};

    // A queue name (an instance after a slash, as lpoptions names them), an
    // ipp:// or ipps:// printer URI, or empty for the default destination.
    explicit CupsPrinter(std::string destination, std::chrono::milliseconds stallBound = kStallBound);
    // Finishes a job that was started.
    ~CupsPrinter() override;
    CupsPrinter(const CupsPrinter&) = delete;
    CupsPrinter& operator=(const CupsPrinter&) = delete;

    // Finds the destination: NoDevice when no server answers or it has no
    // such destination. No job yet.
    PrinterStatus open(std::string_view jobTitle) override;
    // The first byte checks the queue's state and creates the job. Each byte
    // goes out in its UTF-8 form; the bytes of a line leave together, at its
    // line feed (or at a form feed, or when the 2 KB send buffer is full).
    PrinterStatus writeByte(std::uint8_t byte) override;
    // Ends the document, so that the job prints what was sent, even when the
    // run failed after the job started; then lets the destination go. The
    // fault when the server did not take the document's end or does not
    // confirm the job whole; such a job is cancelled.
    PrinterStatus close() override;

    // The job the first byte created, 0 before.
    int jobId() const;
    // What the queue's state said of a fault it caused ("the queue is
    // stopped"), and a cancel the server did not take; empty when neither.
    std::string faultDetail() const;

private:
    struct Session;
    std::string destination_;
    std::chrono::milliseconds stallBound_;
    std::unique_ptr<Session> session_;
    std::string lastFaultDetail_;  // the closed session's
};

}  // namespace tallyvox::platform::posix
