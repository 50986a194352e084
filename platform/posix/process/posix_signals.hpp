// The signals of the run: every way the process can be ended from outside, or
// die of a fault, first restores the terminal (and hands on buffered standard
// output), then dies of the same signal. A resize and a return from
// suspension are noted for the display. Everything a handler touches is
// set up beforehand, so the handlers call nothing but async-signal-safe functions.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

namespace tallyvox::platform::posix::signals {

// Installs the handlers (and ignores SIGPIPE). Signals ignored when the
// program started (nohup) stay ignored.
void install();
// Puts back the handlers found at install().
void uninstall();

// The terminal to restore: its descriptor, its modes as found and in the run,
// and the bytes that put its screen modes back. Pre: the strings outlive detach.
void attachTerminal(int fd, const termios& found, const termios& raw, std::string_view restoreBytes);
void detachTerminal();

// A terminal the printed report goes to (a serial line, a pseudo-terminal):
// its modes as found, put back before the process dies of a signal.
void attachPrinterTerminal(int fd, const termios& found);
void detachPrinterTerminal();

// A last action of the run's own for a signal that ends the process (a print
// job to cancel), done once the terminals are restored and before the process
// dies. It must be async-signal-safe and end within a short bound of its own.
void attachEndingAction(void (*action)());
void detachEndingAction();

// Where the console's output position stands; a signal leaves the cursor there.
void noteCursorPosition(int row, int column);

// Buffered standard output, handed on before the process dies of a signal or
// stops. The buffer holds `length` bytes, of which the first `handedOn` are
// written already; a handler writes the rest and moves `handedOn` on, so a
// run that is stopped and continued never writes the same bytes twice.
void attachOutput(const char* data, const std::atomic<std::size_t>* length, std::atomic<std::size_t>* handedOn);
void detachOutput();
// What the handlers do with the attached output: writes the bytes not yet
// written to standard output. Async-signal-safe.
void handOnOutput();

// A descriptor that becomes readable when a resize or a return from suspension
// was noted; for a wait on the keyboard. -1 before install().
int wakeFd();
// Empties the wake descriptor.
void drainWake();
// True once after each resize (SIGWINCH).
bool takeResized();
// True once after the process was stopped and continued (SIGTSTP, SIGCONT).
bool takeContinued();

}  // namespace tallyvox::platform::posix::signals
