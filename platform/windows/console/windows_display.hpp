// The console's cells on the Windows console: the changed rows of each frame
// written with WriteConsoleOutputW at the window's top left, the cursor's
// place and size set; a window smaller than 80x25 shows a one-line notice
// until it is made large enough. Nothing here uses virtual-terminal sequences.
#pragma once

#include <array>
#include <optional>

#include "platform/platform.hpp"
#include "platform/windows/console/console_cells.hpp"
#include "platform/windows/console/windows_console.hpp"

namespace tallyvox::platform::windows {

class WindowsDisplay : public Display {
public:
    explicit WindowsDisplay(WindowsConsole& console);
    void present(const Frame& frame) override;
    void ringBell() override;

    // The window's size changed: the last frame is drawn again whole (or the
    // notice). Nothing happens while the size is the one last drawn for.
    void takeResize();
    // True while the window is too small for the picture and shows the notice instead.
    bool showsNotice() const { return console_.present() && tooSmall(console_.windowSize()); }

private:
    using Row = std::array<ConsoleCell, kScreenColumns>;
    static bool tooSmall(ConsoleSize size) { return size.columns < kScreenColumns || size.rows < kScreenRows; }
    void draw();
    void drawNotice(ConsoleSize size);
    void writeRows(int firstRow, int lastRow, const std::array<Row, kScreenRows>& rows);
    void placeCursor();

    WindowsConsole& console_;
    Frame last_{};
    bool hasFrame_ = false;
    std::optional<std::array<Row, kScreenRows>> shown_;  // what the console holds of the picture
    std::optional<ConsoleSize> noticeShownFor_;
    COORD origin_{0, 0};
    ConsoleSize drawnFor_{};  // the window's size at the last drawing
};

}  // namespace tallyvox::platform::windows
