// The fixed picture of the run, drawn step by step through the console.
#pragma once

#include "platform/platform.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::screen {

class ScreenLayout {
public:
    ScreenLayout(TextConsole& console, platform::Clock& clock) : console_(console), clock_(clock) {}

    void drawBackdrop();
    void drawClockStamp();
    void drawTitleBox();
    void drawFormBox();
    void drawFileField();
    void drawDateField();
    void drawModeField();
    void drawListBox();

private:
    TextConsole& console_;
    platform::Clock& clock_;
};

}  // namespace tallyvox::screen
