#include "screen/screen_layout.hpp"

namespace tallyvox::screen {

// The picture is not drawn yet; the driver positions the fields itself.
void ScreenLayout::drawBackdrop() {}
void ScreenLayout::drawClockStamp() {}
void ScreenLayout::drawTitleBox() {}
void ScreenLayout::drawFormBox() {}
void ScreenLayout::drawFileField() {}
void ScreenLayout::drawDateField() {}
void ScreenLayout::drawModeField() {}
void ScreenLayout::drawListBox() {}

}  // namespace tallyvox::screen
