#include "platform/posix/terminal/posix_display.hpp"

#include <algorithm>

#include "platform/posix/terminal/escape_sequences.hpp"
#include "platform/posix/process/posix_signals.hpp"

namespace tallyvox::platform::posix {

PosixDisplay::PosixDisplay(PosixTerminal& terminal)
    : terminal_(terminal), renderer_(terminal.cursorStyles(), terminal.colourDepth()), size_(terminal.size()) {
    out_.reserve(16 * 1024);
}

void PosixDisplay::present(const Frame& frame) {
    if (!terminal_.present()) return;
    last_ = frame;
    hasFrame_ = true;
    if (takeSignalledChanges()) renderer_.forget();
    draw();
}

void PosixDisplay::takeTerminalChanges() {
    signals::drainWake();
    if (!takeSignalledChanges() || !hasFrame_) return;
    renderer_.forget();
    draw();
}

void PosixDisplay::redrawWhole() {
    renderer_.forget();
    if (hasFrame_) draw();
}

bool PosixDisplay::takeSignalledChanges() {
    bool changed = false;
    if (signals::takeResized()) {
        size_ = terminal_.size();
        changed = true;
    }
    if (signals::takeContinued()) {
        terminal_.enterRunModes();  // the stop gave the shell the terminal's own modes
        renderer_.forgetCursorShape();
        changed = true;
    }
    return changed;
}

void PosixDisplay::draw() {
    out_.clear();
    renderer_.setCursorAsFound(terminal_.cursorAsFound());
    renderer_.setSynchronizedOutput(terminal_.synchronizedOutput());
    renderer_.setColourDepth(terminal_.colourDepth());
    renderer_.setCursorShapesTaken(terminal_.cursorShapesTaken());
    renderer_.render(last_, size_, out_);
    // Noted before the write: a signal that comes once the frame is on the
    // terminal must leave the cursor where this frame put it.
    signals::noteCursorPosition(last_.cursorRow, std::clamp(last_.cursorColumn, 1, kScreenColumns));
    if (!out_.empty()) terminal_.write(out_);  // one write per frame
}

void PosixDisplay::ringBell() { terminal_.write(esc::kBell); }

}  // namespace tallyvox::platform::posix
