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
#include "platform/posix/terminal/key_family.hpp"
#include "platform/posix/terminal/screen_renderer.hpp"
#include "platform/posix/terminal/terminal_answers.hpp"

namespace tallyvox::platform::posix {

class PosixTerminal {
public:
    // Opens the controlling terminal, puts it in raw mode (ISIG off: Ctrl-C
    // arrives as code 3) and keypad-transmit mode, asks a terminal smaller
    // than the picture to grow, and asks who the terminal is (the answer comes
    // among the keys; its details are asked once it has said); headless when
    // there is none.
    PosixTerminal();
    // Resets SGR, gives the cursor back its style (the one the terminal
    // reported, else its default), turns keypad-transmit mode off, shows the
    // cursor (leaves it hidden where the terminal said it was hidden) and puts
    // the modes back; the cursor stays where the last frame left it.
    ~PosixTerminal();
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    bool present() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    esc::CursorStyles cursorStyles() const { return cursorStyles_; }
    // False for a terminal that takes no cursor shapes (zutty), so none is sent.
    bool cursorShapesTaken() const { return cursorShapesTaken_; }
    // The environment's depth, raised by the terminal's answers as they come.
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

    // What the terminal answered so far; a cursor style and visibility it
    // reported are given back at the end. Once it has said who it is, the
    // questions for it are sent. True when the picture is to be drawn again
    // whole: the depth rose, or the last answers are in (a question of theirs
    // may have changed the pen, or been printed by a terminal that did not know it).
    bool takeAnswers(const TerminalAnswers& answers);
    // True while the answer to the questions may still come.
    bool awaitsAnswer() const;
    // How much longer an answer is worth waiting for, from now.
    int answerWaitLeftMs() const;
    // True when an answer that began at that moment (in ms of the monotonic
    // clock, process/monotonic_clock.hpp) is awaited: its bytes are then
    // assembled (up to kAnswerAssembly) before anything of them is a key.
    bool answerMayBeginAtMs(std::int64_t whenMs) const;
    static constexpr std::chrono::milliseconds kAnswerAssembly{500};
    // The run is ending: no further question is sent.
    void stopAsking() { askingStopped_ = true; }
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

    void ask(const std::string& questions);
    ColourDepth depthNow() const;

    std::string cursorAsFound_;
    bool answered_ = true;          // false from a round of questions to its status answer
    bool detailsAsked_ = false;     // the second round went out
    bool askingStopped_ = false;
    bool cursorShapesTaken_ = true;
    int statusReportsAwaited_ = 0;  // the DSR answers that end the rounds asked so far
    std::int64_t askedAtNs_ = 0;    // when the last round was asked, on the monotonic clock
    TerminalAnswers answers_;
    std::string restoreBytes_;       // the normal end
    std::string signalRestoreBytes_; // a signal: a frame may have been cut off in synchronized output
};

}  // namespace tallyvox::platform::posix
