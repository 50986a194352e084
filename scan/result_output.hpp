// What the scan puts out: the status texts, the listed entries with their
// paging, and the printed report. Called by the scan driver at three moments.
#pragma once

#include "devices/printer_channel.hpp"
#include "scan/scan_types.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::scan {

class ResultOutput {
public:
    ResultOutput(screen::TextConsole& console, devices::PrinterChannel& printer, const ScanRequest& request)
        : console_(console), printer_(printer), request_(request) {}

    // Once, after the answer file is opened and before its first item.
    void startReport();
    // After every item read at the top of the scan loop.
    void noteLineRead();
    // For every selected entry, after it was counted.
    void putEntry(const AnswerRecord& record);

    int listRow = ListWindow::kEmptyRow;

private:
    screen::TextConsole& console_;
    [[maybe_unused]] devices::PrinterChannel& printer_;
    const ScanRequest& request_;
};

}  // namespace tallyvox::scan
