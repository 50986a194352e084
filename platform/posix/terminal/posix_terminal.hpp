// The controlling terminal (/dev/tty), in raw mode for the run, and put back
// exactly as found when the run ends, whichever way it ends.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/posix/terminal/colour_depth.hpp"
#include "platform/posix/terminal/escape_sequences.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/terminal/screen_renderer.hpp"

namespace tallyvox::platform::posix {

class PosixTerminal {
public:
    // Opens the controlling terminal, puts it in raw mode (ISIG off: Ctrl-C
    // arrives as code 3) and keypad-transmit mode, and asks which cursor style
    // is in force (the answer comes among the keys); headless when there is none.
    PosixTerminal();
    // Resets SGR, gives the cursor back its style (the one the terminal
    // reported, else its default), turns keypad-transmit mode off, shows the
    // cursor and puts the modes back; the cursor stays where the last frame left it.
    ~PosixTerminal();
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    bool present() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    esc::CursorStyles cursorStyles() const { return cursorStyles_; }
    ColourDepth colourDepth() const { return colourDepth_; }
    KeyFamily keyFamily() const { return keyFamily_; }
    // The character the terminal's Backspace key sends, as it was set before the run.
    std::uint8_t eraseCharacter() const { return eraseCharacter_; }
    // Rows and columns now; 80x25 when the terminal does not tell.
    TerminalSize size() const;

    // Writes every byte, waiting while the terminal is busy; drops what it refuses.
    void write(std::string_view bytes);
    // The terminal went away (a read found its end): nothing more is written or read.
    void lose();

    // The modes of the run again, after the shell had the terminal (a stop and continue).
    void enterRunModes();

    // What the terminal answered so far; a cursor style it reported is given back at the end.
    void takeAnswers(const TerminalAnswers& answers);
    // True while the answer to the cursor style question may still come.
    bool awaitsAnswer() const;
    // How much longer an answer is worth waiting for, from now.
    int answerWaitLeftMs() const;
    // The sequence that gives the cursor the style it had before the run.
    std::string_view cursorAsFound() const { return cursorAsFound_; }
    // True once the terminal has said that it knows synchronized output (mode
    // 2026): to any other the marks are of no help (some log each one).
    bool synchronizedOutput() const;

private:
    int fd_ = -1;
    termios found_{};
    termios raw_{};
    bool rawMode_ = false;
    esc::CursorStyles cursorStyles_ = esc::CursorStyles::Decscusr;
    ColourDepth colourDepth_ = ColourDepth::Sixteen;
    KeyFamily keyFamily_ = KeyFamily::Xterm;
    std::uint8_t eraseCharacter_ = 127;
    void buildRestoreBytes();

    std::string cursorAsFound_;
    bool answered_ = true;          // false from the question to its answer
    std::chrono::steady_clock::time_point askedAt_;  // when the cursor style was asked for
    TerminalAnswers answers_;
    std::string restoreBytes_;       // the normal end
    std::string signalRestoreBytes_; // a signal: a frame may have been cut off in synchronized output
};

}  // namespace tallyvox::platform::posix
