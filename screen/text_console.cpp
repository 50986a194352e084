/*
 * Carries out the console calls that are too long, or too rarely made, to sit inline in the class.
 * Output goes to the cells or the redirected stream as a flag set at construction says, and key
 * requests go through toInput to the one input built then. Code that alters cells or the cursor's
 * shape here also tells the pacer, through noteChange or invalidate. Argument failures leave as a
 * FatalError tied to the program's call site.
 */
#include "screen/text_console.hpp"

#include <utility>

#include "failures/call_site.hpp"
#include "failures/fatal_error.hpp"
#include "screen/line_entry.hpp"

namespace tallyvox::screen {
namespace {

// Carries no call site itself, so it is called inside atCallSite, which is handed the site.
[[noreturn]] void illegalFunctionCall() { throw failures::FatalError(failures::message::kIllegalFunctionCall); }

// Row 25 with the function-key numbers: 1 to 9 every eight columns, 10 at columns 73 and 74.
std::string functionKeyRow() {
    // Indexes count from 0: key 9 goes to (9 - 1) * 8 = 64, which is column 65.
    std::string row(platform::kScreenColumns, ' ');
    for (int key = 1; key <= 9; ++key) row[std::size_t((key - 1) * 8)] = char('0' + key);
    row[72] = '1';
    row[73] = '0';
    return row;
}

}  // namespace

// Members are built in the order the class declares them; platform_ must stay ahead of input_,
// because chooseInput reads it.
TextConsole::TextConsole(platform::Platform& platform, ConsoleRouting routing)
    : platform_(platform),
      screen_(*this),
      tones_(platform.toneTimer(), platform.speaker()),
      pacer_(platform.display(), platform.clock()),
      writesOnScreen_(routing.outputIsConsole),
      screenOutput_(static_cast<CellScreen::BellSink&>(*this)),
      streamOutput_(platform.streams()),
      input_(chooseInput(routing.inputIsConsole)) {}

TextConsole::Input TextConsole::chooseInput(bool inputIsConsole) {
    if (inputIsConsole) return Input(std::in_place_type<KeyboardInput>, platform_.keyboard());
    return Input(std::in_place_type<StreamInput>, platform_.streams());
}

// A text held back for its line end must be sent before the flush, or it would stay behind.
void TextConsole::presentNow() {
    if (!writesOnScreen_) streamOutput_.sendPending();  // the screen's cells are shown by the pacer
    platform_.streams().flushOutput();
    pacer_.presentNow(screen_.frame());
}

void TextConsole::clearScreen() {
    screen_.clear();  // writes the function-key line instead of blanking row 25 while it is on
    noteChange();
}

void TextConsole::refuseCall(const std::source_location& site) {
    failures::FatalError error(failures::message::kIllegalFunctionCall);
    error.markCallSite(site);
    throw error;
}

// Code 0 is valid and gives a string of one zero character, not an empty one.
std::string TextConsole::charText(int code, std::source_location site) {
    return failures::atCallSite(site, [&] {
        if (code < 0 || code > 255) illegalFunctionCall();
        return std::string(1, char(code));
    });
}

std::string TextConsole::blankText(int count, std::source_location site) {
    return failures::atCallSite(site, [&] {
        if (count < 0 || count > 32767) illegalFunctionCall();
        return std::string(std::size_t(count), ' ');
    });
}

void TextConsole::playTone(int frequencyHz, float durationTicks, std::source_location site) {
    failures::atCallSite(site, [&] { tones_.play(frequencyHz, durationTicks); });
}

void TextConsole::stopTones() { tones_.stop(); }

void TextConsole::beep() {
    tones_.waitUntilSilent();
    platform_.display().ringBell();
}

std::string TextConsole::pollKey() {
    if (auto text = toInput([](auto& input) { return input.pollKey(); })) {
        pacer_.pollFoundKey();
        return std::move(*text);
    }
    pacer_.pollFoundNothing(screen_.frame());
    return {};
}

// The presentation comes before the wait, so what was written is out while the input blocks.
// Hiding the cursor afterwards presents nothing by itself.
std::optional<platform::PcKey> TextConsole::waitEntryKey(platform::CursorShape shape) {
    pacer_.pollFoundKey();
    return toInput([&](auto& input) {
            constexpr bool showsCursor = std::remove_reference_t<decltype(input)>::showsEntryCursor;
            if constexpr (showsCursor) {
                screen_.setCursorShape(shape);
                pacer_.invalidate();
            }
            presentNow();
            std::optional<platform::PcKey> key = input.waitEntryKey();
            if constexpr (showsCursor) {
                screen_.setCursorShape(platform::CursorShape::Hidden);
                pacer_.invalidate();
            }
            return key;
        });
}

std::optional<platform::PcKey> TextConsole::takeWaitingEntryKey() {
    return toInput([](auto& input) { return input.takeWaitingEntryKey(); });
}

std::string TextConsole::readEntry(std::source_location site) {
    return failures::atCallSite(site, [&] { return readLineEntry(*this); });
}

void TextConsole::flushKeys() { platform_.keyboard().flush(); }

// The flag also sets moveCursor's limit: while it is on, row 25 is refused. The row is filled at
// once, and the second call sets what later clears put there, an empty string meaning blanks.
void TextConsole::setFunctionKeyLine(bool on) {
    functionKeyLine_ = on;
    screen_.fillBottomRow(on ? functionKeyRow() : std::string(platform::kScreenColumns, ' '));
    screen_.setClearedBottomRow(on ? functionKeyRow() : std::string());
    noteChange();
}

void TextConsole::writeTeletype(std::string_view text) {
    if (writesOnScreen_) return screenOutput_.writeTeletype(text, screen_, pacer_);
    streamOutput_.writeTeletype(text);
}

void TextConsole::restoreConsole() {
    // Row 25 is blanked only if the line is on, so other text there survives, and before
    // presentNow, so the last frame shows it.
    if (functionKeyLine_) setFunctionKeyLine(false);
    screen_.setCursorShape(platform::CursorShape::AsFound);
    pacer_.invalidate();
    presentNow();
}

}  // namespace tallyvox::screen
