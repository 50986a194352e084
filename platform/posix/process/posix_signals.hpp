// The signals of the run: every way the process can be ended from outside, or
// die of a fault, first restores the terminal (and hands on buffered standard
// output), then dies of the same signal. A resize and a return from
// suspension are noted for the display. Everything a handler touches is
// set up beforehand, so the handlers call nothing but async-signal-safe functions.
// A handler never waits: what a terminal or standard output does not take at
// once is dropped.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

#include "platform/posix/process/outside_signals.hpp"

namespace tallyvox::platform::posix::signals {

// Makes the wake descriptor; before any thread of the run starts, so that the
// descriptors a library's thread holds for a moment never take its place.
void openWakePipe();
// What install() does with SIGPIPE: ignored, so that a write to a closed pipe
// fails instead of ending the run, or left as the caller has it.
enum class BrokenPipe { Ignored, LeftAsItIs };
// Installs the handlers, and makes the wake descriptor if it is not made yet.
// Signals ignored when the program started (nohup) stay ignored.
void install(BrokenPipe brokenPipe = BrokenPipe::Ignored);
// Puts back the handlers found at install().
void uninstall();


// The terminal to restore: its descriptor, its modes as found and in the run,
// and the bytes that put its screen modes back. Pre: the strings outlive detach.
void attachTerminal(int fd, const termios& found, const termios& raw, std::string_view restoreBytes);
void detachTerminal();

// Another terminal the run changed (the printer on a serial line or a
// pseudo-terminal, an answer file that is a terminal): its modes as found,
// put back before the process dies of a signal, after the console's. The same
// device attached twice (the console's own terminal opened again) gets back
// the modes it had before the run touched it: those attached first.
void attachOtherTerminal(int fd, const termios& found);
void detachOtherTerminal(int fd);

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
// written to standard output, as many as it takes without waiting; the rest
// stay for the next flush. Async-signal-safe.
void handOnOutput();

// A descriptor that becomes readable when a resize or a return from suspension
// was noted; for a wait on the keyboard. -1 before it is made.
int wakeFd();
// Empties the wake descriptor.
void drainWake();
// True once after each resize (SIGWINCH).
bool takeResized();
// True once after the process was stopped and continued (SIGTSTP, SIGCONT).
bool takeContinued();

}  // namespace tallyvox::platform::posix::signals
