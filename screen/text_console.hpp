// The program's one console: 25x80 cells, the cursor, the colours in force,
// the writing rules, the number text, tones and the key poll. Every screen
// write of the program goes through it.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "screen/cell_screen.hpp"
#include "screen/frame_pacer.hpp"
#include "screen/tone_engine.hpp"

namespace tallyvox::screen {

// Whether each standard stream is the console, decided once at the start of the run.
struct ConsoleRouting {
    bool inputIsConsole = true;
    bool outputIsConsole = true;
};

// The operations that can fail take the call site of the program's call
// (failures/call_site.hpp), so that a failure's report names it.
class TextConsole : private CellScreen::BellSink {
public:
    TextConsole(platform::Platform& platform, ConsoleRouting routing);
    TextConsole(const TextConsole&) = delete;
    TextConsole& operator=(const TextConsole&) = delete;

    // Blanks rows 1 to 25 in the colours in force; cursor to (1, 1).
    void clearScreen();
    // Row 1 to 24 (25 while the function-key line is off), column 1 to 80.
    void moveCursor(int row, int column, std::source_location site = std::source_location::current());
    // Foreground 0 to 31 (16 and up blink), background 0 to 15.
    void setColors(int foreground, int background, std::source_location site = std::source_location::current());
    // One item, placed by the new-row test.
    void writeText(std::string_view text);
    void endLine();
    void writeNumber(float value, std::source_location site = std::source_location::current());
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
    // reports of the ending: characters keep the colours of their cells, and a
    // line end on row 25 scrolls the whole screen.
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
    CellScreen& entryCells() {
        ++stateVersion_;
        return screen_;
    }
    bool entryEchoes() const { return routing_.inputIsConsole || routing_.outputIsConsole; }
    bool entryReadsStandardInput() const { return !routing_.inputIsConsole; }
    // Shows the cursor in the given shape, presents, waits for a key, hides the
    // cursor. Nothing when a redirected standard input has no byte left. A line
    // feed of the input is Enter as a carriage return is, and CR LF or LF CR is
    // one Enter: scripts end their lines either way.
    std::optional<platform::PcKey> waitEntryKey(platform::CursorShape shape);
    // A key typed ahead that already waits in the keyboard's buffer, taken without
    // showing anything; never one of a redirected standard input, whose bytes
    // are taken one at a time.
    std::optional<platform::PcKey> takeWaitingEntryKey();
    // The echo changed cells.
    void noteEntryChange() {
        ++stateVersion_;
        noteChange();
    }

    const CellScreen& cells() const { return screen_; }

    // Whether the texts go to the screen (not to a redirected standard output).
    bool writesOnScreen() const { return routing_.outputIsConsole; }
    // A redirected standard output: sends again, in one piece, the line written
    // last (a plain text from column 1 and its line end) when nothing was done on
    // the console since; false, with nothing sent, otherwise.
    bool repeatLine();
    // Moves on with every operation that may change the cells, the cursor or
    // the colours in force. Two equal readings mean nothing was done between,
    // so an operation whose outcome does not depend on where it starts may be
    // known to stand already.
    std::uint64_t stateVersion() const { return stateVersion_; }
    // Work went on with nothing written: what was written before and not yet
    // presented is presented once its frame is due.
    void noteWorkWithoutChange() {
        if (pacer_.frameDueAfterWork()) pacer_.presentNow(screen_.frame());
    }

private:
    void bell() override { beep(); }
    void writeToStandardOutput(std::string_view text);
    void noteChange();
    // One byte of the redirected standard input, the one held back first.
    platform::InputByte readInputByte(bool wait);

    platform::Platform& platform_;
    platform::StandardStreams& streams_;  // held, so a text for a redirected output costs no look-up
    ConsoleRouting routing_;
    CellScreen screen_;
    ToneEngine tones_;
    FramePacer pacer_;
    bool functionKeyLine_ = false;
    int outputColumn_ = 1;  // column of a redirected standard output, for the new-row test
    std::optional<platform::InputByte> heldInput_;  // looked at after a carriage return, not yet taken
    std::string outputBytes_;
    std::uint64_t stateVersion_ = 0;

    // The line a redirected standard output may be sent again.
    struct RepeatableLine {
        std::string text;  // a plain text written from column 1, waiting for its line end
        bool textPending = false;
        std::string line;                           // the text and its line end
        std::uint64_t version = ~std::uint64_t(0);  // the console's, right after the line end
    } repeatable_;
};

}  // namespace tallyvox::screen
