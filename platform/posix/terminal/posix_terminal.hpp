// The controlling terminal (/dev/tty), in raw mode for the run, and put back
// exactly as found when the run ends, whichever way it ends.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/posix/terminal/escape_sequences.hpp"
#include "platform/posix/keys/key_decoder.hpp"
#include "platform/posix/terminal/screen_renderer.hpp"

namespace tallyvox::platform::posix {

class PosixTerminal {
public:
    // Opens the controlling terminal and puts it in raw mode (ISIG off: Ctrl-C
    // arrives as code 3); headless when there is none.
    PosixTerminal();
    // Ends synchronized output, resets SGR, shows the cursor in its default
    // shape and puts the modes back; the cursor stays where the last frame left it.
    ~PosixTerminal();
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    bool present() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    esc::CursorStyles cursorStyles() const { return cursorStyles_; }
    KeyFamily keyFamily() const { return keyFamily_; }
    // The character the terminal's Backspace key sends, as it was set before the run.
    std::uint8_t eraseCharacter() const { return eraseCharacter_; }
    // Rows and columns now; 80x25 when the terminal does not tell.
    TerminalSize size() const;

    // Writes every byte, waiting while the terminal is busy; drops what it refuses.
    void write(std::string_view bytes);
    // The terminal went away (a read found its end): nothing more is written or read.
    void lose();

private:
    int fd_ = -1;
    termios found_{};
    termios raw_{};
    bool rawMode_ = false;
    esc::CursorStyles cursorStyles_ = esc::CursorStyles::Decscusr;
    KeyFamily keyFamily_ = KeyFamily::Xterm;
    std::uint8_t eraseCharacter_ = 127;
    std::string restoreBytes_;
};

}  // namespace tallyvox::platform::posix
