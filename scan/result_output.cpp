#include "scan/result_output.hpp"

#include <array>

#include "screen/pc_colours.hpp"

namespace tallyvox::scan {
namespace {

using namespace screen::pc_colour;

constexpr int kTitleIndent = 32;
constexpr int kSinceIndent = 30;
constexpr int kPrintingColumn = 4;  // Print mode's printing text stands one column right of the others

// The tick before each listed entry: one period of the tone timer.
constexpr int kTickHz = 1000;
constexpr float kTickTicks = 0.061f;

constexpr std::array kPauseColours = {kBrightWhite, kBrightRed, kBrightBlue, kBrightMagenta};
constexpr int kPageClearBlanks = screen::ListWindow::kWidth;  // columns 3 to 50, the inside of the list box

}  // namespace

void ResultOutput::startReport() {
    if (!prints()) return;
    printer_.setReportTitle("TALLYVOX callers since " + request_.scanFromText);
    const std::string titleBlanks = screen::TextConsole::blankText(kTitleIndent);
    printer_.printItem(titleBlanks);
    printer_.printItem(kReportTitle);
    printer_.printLineEnd();
    printer_.printItem(titleBlanks);
    printer_.printItem(kReportRule);
    printer_.printLineEnd();
    const std::string sinceBlanks = screen::TextConsole::blankText(kSinceIndent);  // a line of its own: its own address
    printer_.printItem(sinceBlanks);
    printer_.printItem(kReportSince);
    printer_.printItem(request_.scanFromText);  // from column 44: more than 36 characters go to the next line
    printer_.printLineEnd();
    printer_.printItem(" ");
    printer_.printLineEnd();
}

void ResultOutput::putEntry(const AnswerRecord& record) {
    switch (request_.mode) {
        case OutputMode::Print:
            printEntryLine(record);
            writeStatus(kPrintingColumn, kPrintingText);
            return;  // no screen line, no paging
        case OutputMode::Both:
            printEntryLine(record);
            writeStatus(screen::StatusLine::kColumn, kPrintingTextBoth);
            listEntry(record);
            return;
        case OutputMode::View: listEntry(record); return;
    }
}

void ResultOutput::printEntryLine(const AnswerRecord& record) {
    printer_.printItem(record.fromLine);
    printer_.printItem(" ");
    printer_.printItem(record.dateLine);
    printer_.printLineEnd();
}

void ResultOutput::writeStatus(int column, std::string_view text) {
    console_.setColors(kBrightCyan, kBlack);
    console_.moveCursor(screen::StatusLine::kRow, column);
    console_.writeText(text);
    console_.endLine();
}

void ResultOutput::listEntry(const AnswerRecord& record) {
    ++listRow;
    console_.moveCursor(listRow, screen::ListWindow::kColumn);
    console_.setColors(kCyan, kBlack);
    console_.playTone(kTickHz, kTickTicks);
    // Three items, each placed by the writing rules: one that does not fit starts on the next row.
    console_.writeText(record.fromLine);
    console_.writeText(" ");
    console_.writeText(record.dateLine);
    console_.endLine();
    if (listRow != screen::ListWindow::kLastRow) return;
    pause();
    clearPage();
}

void ResultOutput::pause() {
    // No delay of its own: the console paces the writes after a poll that found nothing, one per frame.
    do {
        for (const int colour : kPauseColours) {
            console_.setColors(colour, kBlack);
            console_.moveCursor(screen::StatusLine::kRow, screen::StatusLine::kColumn);
            console_.writeText(kPausePrompt);
            console_.endLine();
        }
    } while (console_.pollKey().empty());
}

void ResultOutput::clearPage() {
    listRow = screen::ListWindow::kEmptyRow;
    const std::string blanks = screen::TextConsole::blankText(kPageClearBlanks);
    for (int row = screen::ListWindow::kFirstRow; row <= screen::ListWindow::kLastRow; ++row) {
        console_.moveCursor(row, screen::ListWindow::kColumn);
        console_.writeText(blanks);  // in the colours last set, the pause's last
        console_.endLine();
    }
}

}  // namespace tallyvox::scan
