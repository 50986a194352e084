// The program's one console: 25x80 cells, the cursor, the colours in force,
// the writing rules, the number text, tones and the key poll. Every screen
// write of the program goes through it.
#pragma once

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform.hpp"
#include "screen/cell_screen.hpp"
#include "screen/console_input.hpp"
#include "screen/frame_pacer.hpp"
#include "screen/screen_output.hpp"
#include "screen/stream_output.hpp"
#include "screen/tone_engine.hpp"

namespace tallyvox::screen {

// Whether each standard stream is the console, decided once at the start of the run.
struct ConsoleRouting {
    bool inputIsConsole = true;
    bool outputIsConsole = true;
};

// The writing rules, the checks of arguments, the number text, tones and the
// keys, over an output chosen once (the screen, or a redirected standard
// output) and an input chosen the same way (the keyboard, or a redirected
// standard input). The cells, the cursor and the colours in force are kept
// whichever the output: the entry echoes into them, and the ending reads them.
// The operations that can fail take the call site of the program's call
// (failures/call_site.hpp), so that a failure's report names it.
class TextConsole : private CellScreen::BellSink {
    using Input = std::variant<KeyboardInput, StreamInput>;
    // The call on the input chosen at the start. A plain test, which the
    // compiler sees through, where a visit could cost a call through a table.
    template <class Call>
    decltype(auto) toInput(Call&& call) {
        if (auto* keyboard = std::get_if<KeyboardInput>(&input_)) return call(*keyboard);
        return call(*std::get_if<StreamInput>(&input_));
    }

public:
    TextConsole(platform::Platform& platform, ConsoleRouting routing);
    TextConsole(const TextConsole&) = delete;
    TextConsole& operator=(const TextConsole&) = delete;

    // Blanks rows 1 to 25 in the colours in force; cursor to (1, 1).
    void clearScreen();
    // Row 1 to 24 (25 while the function-key line is off), column 1 to 80.
    // Inline, as the scan moves the cursor after every item read.
    void moveCursor(int row, int column, std::source_location site = std::source_location::current()) {
        const int lastRow = functionKeyLine_ ? platform::kScreenRows - 1 : platform::kScreenRows;
        if (row < 1 || row > lastRow || column < 1 || column > platform::kScreenColumns) [[unlikely]]
            refuseCall(site);
        screen_.moveCursor(row, column);
    }
    // Foreground 0 to 31 (16 and up blink), background 0 to 15.
    void setColors(int foreground, int background, std::source_location site = std::source_location::current()) {
        if (foreground < 0 || foreground > 31 || background < 0 || background > 15) [[unlikely]] refuseCall(site);
        screen_.setColour(colourByte(foreground, background));
    }
    // One item, placed by the new-row test. A text written again where it
    // stands, with nothing changed since, costs a comparison: the searching
    // text after every item read presents nothing on the screen, and goes out
    // to a redirected standard output with its line end in one piece.
    void writeText(std::string_view text) {
        if (writesOnScreen_) return screenOutput_.writeText(text, screen_, pacer_);
        streamOutput_.writeText(text, pacer_);
    }
    void endLine() {
        if (writesOnScreen_) return screenOutput_.endLine(screen_, pacer_);
        streamOutput_.endLine();
    }
    // `times` over: the cursor to (row, column), the text, a line end, as that
    // many calls would do them. A line that stands already where it is written
    // again goes to the screen's pacer as work without change, or to a
    // redirected standard output as the same line `times` over, at once.
    void writeLineTimes(int row, int column, std::string_view text, std::uint64_t times,
                        std::source_location site = std::source_location::current()) {
        for (; times > 0; --times) {
            moveCursor(row, column, site);
            if (writesOnScreen_ ? screenOutput_.writeLineAgain(text, times, screen_, pacer_)
                                : streamOutput_.sendLineAgain(text, times, pacer_))
                return;
            writeText(text);
            endLine();
        }
    }
    static std::string charText(int code, std::source_location site = std::source_location::current());
    static std::string blankText(int count, std::source_location site = std::source_location::current());

    // Waits for the previous tone to end, queues this one and returns.
    void playTone(int frequencyHz, float durationTicks, std::source_location site = std::source_location::current());
    void stopTones();

    // Never waits: "" for no key, one character, or code 0 and a scan code.
    std::string pollKey();
    // One typed line, echoed at the cursor, blanks at both ends removed.
    std::string readEntry(std::source_location site = std::source_location::current());
    void flushKeys();
    // The console's part of the end of the run: the last frame shown, the
    // function-key line off, the cursor shown at the output position.
    void restoreConsole();

    // The platform's own output path at the console's output position, for the
    // reports of the ending: on the screen, characters keep the colours of
    // their cells, and a line end on row 25 scrolls the whole screen; a
    // redirected standard output gets the bytes as they are.
    void writeTeletype(std::string_view text);

    // Shows what was written now, and hands buffered standard output on.
    void presentNow();

    // The function-key line on row 25, switched by the line entry.
    void setFunctionKeyLine(bool on);

    // Sounds the warning beep once every tone has ended.
    void beep();

    bool functionKeyLineOn() const { return functionKeyLine_; }

    // For the line entry: the cells it echoes into (through the cell writer),
    // whether it echoes at all (not when both streams are redirected), and its
    // keys, from the keyboard or, one byte a key, from a redirected standard input.
    CellScreen& entryCells() { return screen_; }
    bool entryEchoes() const { return std::holds_alternative<KeyboardInput>(input_) || writesOnScreen_; }
    bool entryReadsStandardInput() const { return std::holds_alternative<StreamInput>(input_); }
    // Shows the cursor in the given shape (not for a redirected standard
    // input), presents, waits for a key, hides the cursor. Nothing when a
    // redirected standard input has no byte left.
    std::optional<platform::PcKey> waitEntryKey(platform::CursorShape shape);
    // A key typed ahead that already waits in the keyboard's buffer, taken
    // without showing anything; never one of a redirected standard input.
    std::optional<platform::PcKey> takeWaitingEntryKey();
    // The echo changed cells.
    void noteEntryChange() { pacer_.changed(screen_.frame()); }

    const CellScreen& cells() const { return screen_; }

private:
    Input chooseInput(bool inputIsConsole);
    // Illegal function call, marked with the program's call site.
    [[noreturn]] static void refuseCall(const std::source_location& site);
    void bell() override { beep(); }
    void noteChange() { pacer_.changed(screen_.frame()); }

    platform::Platform& platform_;
    CellScreen screen_;
    ToneEngine tones_;
    FramePacer pacer_;
    // The output chosen at the start: the screen, or a redirected standard
    // output. Both are kept and one is used, as the flag says: a plain flag,
    // which the compiler can keep in a register across the calls of a group
    // (a cursor move, colours, a text, a line end), where a variant's index is
    // a byte that it reads again after every store. The cells and the pacer are
    // handed to the output with each call, not held by it, so that once inlined
    // the compiler sees the cursor and the colours just set where the output
    // compares them, without a pointer to follow.
    const bool writesOnScreen_;
    ScreenOutput screenOutput_;
    StreamOutput streamOutput_;
    Input input_;
    bool functionKeyLine_ = false;
};

}  // namespace tallyvox::screen
