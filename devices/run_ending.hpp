// How every run ends: the report of a failure, and the common ending.
#pragma once

#include "devices/answer_file_channel.hpp"
#include "devices/printer_channel.hpp"
#include "failures/fatal_error.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::devices {

class RunEnding {
public:
    RunEnding(screen::TextConsole& console, AnswerFileChannel& channel, PrinterChannel& printer)
        : console_(console), channel_(channel), printer_(printer) {}

    // A line end, the text of the failure's id, a line end, on the standard output; then the ending.
    int reportFatalError(const failures::FatalError& error);
    // Every channel closed (the answer file, then the printer), the tones stopped, the console restored. Returns the exit code.
    int endRun();

    failures::MessageId errorInForce() const { return errorInForce_; }

private:
    void writeReport(const failures::FatalError& error);

    screen::TextConsole& console_;
    AnswerFileChannel& channel_;
    PrinterChannel& printer_;
    failures::MessageId errorInForce_ = 0;
};

}  // namespace tallyvox::devices
