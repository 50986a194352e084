#include "platform/posix/posix_platform.hpp"

#include <unistd.h>

#include <string>

#include "platform/posix/process/posix_clock.hpp"
#include "platform/posix/terminal/posix_display.hpp"
#include "platform/posix/files/posix_files.hpp"
#include "platform/posix/keys/posix_keyboard.hpp"
#include "platform/posix/printer/posix_printer.hpp"
#include "platform/posix/process/posix_signals.hpp"
#include "platform/posix/sound/posix_speaker.hpp"
#include "platform/posix/process/posix_streams.hpp"
#include "platform/posix/terminal/posix_terminal.hpp"
#include "platform/posix/sound/posix_tone_timer.hpp"

namespace tallyvox::platform::posix {

// The speaker comes first so that the sound device starts opening before
// anything else of the run. Members are destroyed in reverse order: the tone
// timer stops, buffered output is handed on, the terminal is restored, and the
// speaker gives the last tone and the device a bounded time each, so no
// sound server can hold the end of the run.
struct PosixPlatform::Parts {
    PosixSpeaker speaker;
    PosixTerminal terminal;
    PosixDisplay display{terminal};
    PosixKeyboard keyboard{terminal, display};
    PosixStreams streams;
    PosixClock clock;
    // An answer file that is a terminal is given back also when a signal ends
    // the run; one that is a regular file is read ahead while it is scanned.
    PosixFiles files{{signals::attachOtherTerminal, signals::detachOtherTerminal},
                     PosixFiles::ReadAhead::OnAThreadOfItsOwn};
    PosixPrinter printer;
    PosixToneTimer toneTimer;
};

// The handlers go in before any part changes a terminal's modes, so that no
// signal finds the modes changed and no handler to give them back, and come
// out once the terminal is restored. The wake descriptor is made with them,
// while the run's descriptors are all its own. The libraries that start with
// the parts are told to leave signal handlers alone.
PosixPlatform::PosixPlatform()
    : standardErrorIsATerminal_(::isatty(STDERR_FILENO) == 1),
      parts_((signals::install(), std::make_unique<Parts>())) {
    // A standard error that is not a terminal (a log file) gets its lines at once.
    if (standardErrorIsATerminal_) parts_->streams.holdErrorLines();
}

// The lines for a standard error that is a terminal go out once the terminal
// has its modes back, so that each is a line there; the first starts on a
// line of its own, below where the picture left the cursor.
PosixPlatform::~PosixPlatform() {
    // A run that ends on a terminal too small for the picture waits until its
    // last picture is seen; the terminal's answers are not left to the shell.
    parts_->keyboard.finishRun();
    std::string errorLines = parts_->streams.takeHeldErrorLines();
    if (!errorLines.empty() && parts_->display.drewOnATerminal()) errorLines.insert(0, "\r\n");
    parts_.reset();
    signals::uninstall();
    PosixStreams::writeStandardError(errorLines);
}

Display& PosixPlatform::display() { return parts_->display; }
Keyboard& PosixPlatform::keyboard() { return parts_->keyboard; }
StandardStreams& PosixPlatform::streams() { return parts_->streams; }
Clock& PosixPlatform::clock() { return parts_->clock; }
Files& PosixPlatform::files() { return parts_->files; }
Printer& PosixPlatform::printer() { return parts_->printer; }
Speaker& PosixPlatform::speaker() { return parts_->speaker; }
ToneTimer& PosixPlatform::toneTimer() { return parts_->toneTimer; }

}  // namespace tallyvox::platform::posix
