// The console's cells on the controlling terminal, through the diff renderer:
// one write per frame, nothing when nothing changed.
#pragma once

#include <string>

#include "platform/platform.hpp"
#include "platform/posix/terminal/posix_terminal.hpp"
#include "platform/posix/terminal/screen_renderer.hpp"

namespace tallyvox::platform::posix {

class PosixDisplay : public Display {
public:
    explicit PosixDisplay(PosixTerminal& terminal);
    void present(const Frame& frame) override;
    void ringBell() override;

    // Takes in a resize or a return from suspension: the last frame is drawn again whole.
    void takeTerminalChanges();
    // The terminal's answers want the picture drawn again whole (at their depth).
    void redrawWhole();
    // True while the terminal is too small for the picture and shows the notice instead.
    bool showsNotice() const { return terminal_.present() && !holdsPicture(size_); }
    // True once a frame has gone to a terminal: the cursor stands where the picture left it.
    bool drewOnATerminal() const { return hasFrame_ && terminal_.present(); }

private:
    void draw();
    // A resize or a return from suspension: true when the terminal must be drawn again.
    bool takeSignalledChanges();

    PosixTerminal& terminal_;
    ScreenRenderer renderer_;
    TerminalSize size_;
    Frame last_{};
    bool hasFrame_ = false;
    std::string out_;
};

}  // namespace tallyvox::platform::posix
