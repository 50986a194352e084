#include "scan/result_output.hpp"

#include <array>

#include "screen/pc_colours.hpp"

namespace tallyvox::scan {
namespace {

using namespace screen::pc_colour;

constexpr int kPrintingColumn = 4;  // Print mode's printing text stands one column right of the others

// The tick before each listed entry: one period of the tone timer.
constexpr int kTickHz = 1000;
constexpr float kTickTicks = 0.061f;

constexpr std::array kPauseColours = {kBrightWhite, kBrightRed, kBrightBlue, kBrightMagenta};
constexpr int kPageClearBlanks = 48;  // columns 3 to 50, the inside of the list box

}  // namespace

void ResultOutput::startReport() {
    if (prints()) printed_.printHeader(request_.scanFromText);
}

void ResultOutput::noteLineRead() {
    // The searching text leaves the same cells, cursor and colours from
    // wherever it starts. Written again with nothing done on the console
    // since, it would change nothing, so the scan of a large file pays one
    // comparison per item for it. A redirected standard output gets every one,
    // as a repeat of the line the console sent last.
    if (console_.stateVersion() == versionAfterSearching_) {
        if (console_.writesOnScreen()) {
            console_.noteWorkWithoutChange();  // a change written before still gets presented
            return;
        }
        if (console_.repeatLine()) return;
    }
    console_.moveCursor(StatusLine::kRow, StatusLine::kColumn);
    console_.setColors(kBrightCyan, kBlack);
    console_.writeText(kSearchingText);
    console_.endLine();
    versionAfterSearching_ = console_.stateVersion();
}

void ResultOutput::putEntry(const AnswerRecord& record) {
    switch (request_.mode) {
        case OutputMode::Print:
            printEntryLine(record);
            writeStatus(kPrintingColumn, kPrintingText);
            return;  // no screen line, no paging
        case OutputMode::Both:
            printEntryLine(record);
            writeStatus(StatusLine::kColumn, kPrintingTextBoth);
            listEntry(record);
            return;
        case OutputMode::View: listEntry(record); return;
    }
}

void ResultOutput::printEntryLine(const AnswerRecord& record) { printed_.printEntryLine(record.fromLine, record.dateLine); }

void ResultOutput::writeStatus(int column, std::string_view text) {
    console_.setColors(kBrightCyan, kBlack);
    console_.moveCursor(StatusLine::kRow, column);
    console_.writeText(text);
    console_.endLine();
}

void ResultOutput::listEntry(const AnswerRecord& record) {
    ++listRow;
    console_.moveCursor(listRow, ListWindow::kColumn);
    console_.setColors(kCyan, kBlack);
    console_.playTone(kTickHz, kTickTicks);
    // Three items, each placed by the writing rules: one that does not fit starts on the next row.
    console_.writeText(record.fromLine);
    console_.writeText(" ");
    console_.writeText(record.dateLine);
    console_.endLine();
    if (listRow != ListWindow::kLastRow) return;
    pause();
    clearPage();
}

void ResultOutput::pause() {
    // No delay of its own: the console paces the writes after a poll that found nothing, one per frame.
    do {
        for (const int colour : kPauseColours) {
            console_.setColors(colour, kBlack);
            console_.moveCursor(StatusLine::kRow, StatusLine::kColumn);
            console_.writeText(kPausePrompt);
            console_.endLine();
        }
    } while (console_.pollKey().empty());
}

void ResultOutput::clearPage() {
    listRow = ListWindow::kEmptyRow;
    const std::string blanks = screen::TextConsole::blankText(kPageClearBlanks);
    for (int row = ListWindow::kFirstRow; row <= ListWindow::kLastRow; ++row) {
        console_.moveCursor(row, ListWindow::kColumn);
        console_.writeText(blanks);  // in the colours last set, the pause's last
        console_.endLine();
    }
}

}  // namespace tallyvox::scan
