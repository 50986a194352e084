// What the scan puts out: the status texts, the listed entries with their
// paging, and the printed report. Called by the scan driver at three moments.
#pragma once

#include <cstdint>
#include <string_view>

#include "devices/printer_channel.hpp"
#include "scan/printed_report.hpp"
#include "scan/scan_types.hpp"
#include "screen/pc_colours.hpp"
#include "screen/screen_layout.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::scan {

// The status texts, each written from the status line's row and ended by a line end.
inline constexpr std::string_view kSearchingText = " .....Searching..... ";
inline constexpr std::string_view kPrintingText = "......Printing......";       // Print mode, from column 4
inline constexpr std::string_view kPrintingTextBoth = "......Printing...... ";  // Both mode, from column 3
inline constexpr std::string_view kPausePrompt = "Hit Enter to Continue";
static_assert(kSearchingText.size() == 21 && kPrintingText.size() == 20 && kPrintingTextBoth.size() == 21 &&
              kPausePrompt.size() == 21);

class ResultOutput {
public:
    ResultOutput(screen::TextConsole& console, devices::PrinterChannel& printer, const ScanRequest& request)
        : console_(console), printed_(printer), request_(request) {}

    // Once, after the answer file is opened and before its first item: the
    // printed header in Print and Both modes, nothing in View mode.
    void startReport();
    // After every item read at the top of the scan loop: the searching text.
    // It mostly stands already where it goes, which the console tells at the
    // cost of a comparison; inline, so the scan of a large file pays little for it.
    void noteLineRead() {
        console_.moveCursor(screen::StatusLine::kRow, screen::StatusLine::kColumn);
        console_.setColors(screen::pc_colour::kBrightCyan, screen::pc_colour::kBlack);
        console_.writeText(kSearchingText);
        console_.endLine();
    }
    // After `count` items passed over unread: the searching text for each, as
    // noteLineRead writes it, told at once.
    void noteLinesRead(std::uint64_t count) {
        if (count == 0) return;
        console_.setColors(screen::pc_colour::kBrightCyan, screen::pc_colour::kBlack);
        console_.writeLineTimes(screen::StatusLine::kRow, screen::StatusLine::kColumn, kSearchingText, count);
    }
    // For every selected entry, after it was counted.
    void putEntry(const AnswerRecord& record);

    int listRow = screen::ListWindow::kEmptyRow;

private:
    bool prints() const { return request_.mode != OutputMode::View; }
    void printEntryLine(const AnswerRecord& record);
    void writeStatus(int column, std::string_view text);
    void listEntry(const AnswerRecord& record);
    // The prompt in its four colours until a key is polled; the key is thrown away.
    void pause();
    void clearPage();

    screen::TextConsole& console_;
    PrintedReport printed_;
    const ScanRequest& request_;
};

}  // namespace tallyvox::scan
