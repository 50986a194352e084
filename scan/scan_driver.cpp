/*
 * Carries one run of the program on the console, from the tones through the form and the scan to
 * the count line and the closing message. The form's answers go into request_, which output_ holds
 * by reference, so takeForm must finish before scan starts the report. While scanning,
 * selectEntries drives the output through callbacks, and matchCount_ carries the result to
 * writeCountLine. Nothing resets that count, so one driver serves one run.
 */
#include "scan/scan_driver.hpp"

#include <array>
#include <string_view>

#include "platform/ascii_text.hpp"
#include "scan/date_key.hpp"
#include "scan/entry_selection.hpp"
#include "screen/number_text.hpp"
#include "screen/pc_colours.hpp"

namespace tallyvox::scan {
namespace {

constexpr std::array kStartToneHz = {8000, 7000, 6000, 5000, 4000, 3000, 2000, 1000, 900, 800, 700, 600};
constexpr float kStartToneTicks = 0.3f;
constexpr int kEntryToneHz = 500;
constexpr float kEntryToneTicks = 0.5f;
constexpr int kClosingToneHz = 500;
constexpr float kFirstClosingToneTicks = 0.2f;
constexpr float kSecondClosingToneTicks = 0.9f;

using namespace screen::pc_colour;

constexpr int kCountLineBlanks = screen::ListWindow::kWidth;  // the whole status line

}  // namespace

void ScanDriver::run() {
    console_.clearScreen();
    playStartTones();
    takeForm();
    layout_.drawListBox();
    // Needs the date text from the form and must come before scan, which hands the key to
    // selectEntries.
    request_.scanKey = makeDateKey(request_.scanFromText);
    scan();
    writeCountLine();
    writeClosingMessage();
    console_.playTone(kClosingToneHz, kFirstClosingToneTicks);
    console_.playTone(kClosingToneHz, kSecondClosingToneTicks);
    // Reached only when nothing above threw; after a failure the closing is left to the caller's
    // ending.
    channel_.closeFile(kAnswerFileNumber);
    channel_.closeFile(kNeverOpenedNumber);
}

void ScanDriver::playStartTones() {
    for (const int frequencyHz : kStartToneHz) console_.playTone(frequencyHz, kStartToneTicks);
}

std::string ScanDriver::askUntilNotEmpty(screen::FieldPosition field, bool setsColours, std::source_location site) {
    for (;;) {
        // Drawn anew for each try and before the cursor is placed, so that the entry starts at the
        // field wherever the drawing left the cursor.
        if (!setsColours) layout_.drawModeField();  // leaves the colours at 15 on 4
        console_.moveCursor(field.row, field.column);
        if (setsColours) console_.setColors(kBrightWhite, kRed);
        std::string entry = console_.readEntry(site);
        console_.playTone(kEntryToneHz, kEntryToneTicks);
        if (!entry.empty()) return entry;
    }
}

void ScanDriver::takeForm() {
    layout_.drawBackdrop();
    layout_.drawClockStamp();
    layout_.drawTitleBox();
    layout_.drawFormBox();
    layout_.drawFileField();
    request_.answerFileName = platform::upperCased(askUntilNotEmpty(screen::kAnswerFileField, true));

    layout_.drawDateField();
    // Kept as typed, since the report heading and the count line show this text.
    request_.scanFromText = askUntilNotEmpty(screen::kScanFromField, true);

    request_.modeText = platform::upperCased(askUntilNotEmpty(screen::kModeField, false));
    request_.mode = outputModeOf(request_.modeText);
}

void ScanDriver::scan() {
    console_.setColors(kGreen, kBlack);
    channel_.openAnswerFile(request_.answerFileName, kAnswerFileNumber);
    // listEntry raises the row before it writes, so the first entry lands on the row after
    // kEmptyRow.
    output_.listRow = screen::ListWindow::kEmptyRow;
    output_.startReport();
    // Items are looked at where the channel holds them; only a selected entry's
    // two lines are copied, into texts that live across the loop.
    AnswerRecord record;
    selectEntries(
        channel_, kAnswerFileNumber, request_.scanKey, record.fromLine, passing_, [&] { output_.noteLineRead(); },
        [&](std::uint64_t passed) { output_.noteLinesRead(passed); },
        [&](std::string_view, std::string_view dateLine) {
            matchCount_ += 1;
            // Copied before putEntry, which takes both lines from record; the from line is kept
            // through the record.fromLine handed to selectEntries.
            devices::keepItem(dateLine, record.dateLine);
            output_.putEntry(record);
        });
}

void ScanDriver::writeCountLine() {
    console_.moveCursor(screen::StatusLine::kRow, screen::StatusLine::kColumn);
    console_.writeText(screen::TextConsole::blankText(kCountLineBlanks));
    console_.endLine();
    console_.moveCursor(screen::StatusLine::kRow, screen::StatusLine::kColumn);
    console_.setColors(kBrightWhite, kBlack);
    console_.writeText(screen::countText(matchCount_));
    console_.writeText(" Users have answered since ");
    // An item of its own, so it moves to the next row whole if it does not fit: after a
    // 3-character count it begins at column 3 + 3 + 27 = 33, which leaves room for 48 characters.
    console_.writeText(request_.scanFromText);
    console_.endLine();
}

void ScanDriver::writeClosingMessage() {
    console_.moveCursor(23, 4);
    console_.setColors(kYellow, kBlack);
    console_.writeText("Game Over Man! Game Over!");
    console_.endLine();
}

}  // namespace tallyvox::scan
