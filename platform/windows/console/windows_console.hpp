// The Windows console the run draws on and reads keys from (CONOUT$ and
// CONIN$, whatever the standard streams are). It notes everything the run
// changes as it found it (the modes, the buffer and window size, the palette,
// the cursor, the code pages) and gives all of it back once, at the end of the
// run or on any other way out (RunEnding).
#pragma once

#include <windows.h>

#include <atomic>
#include <optional>

namespace tallyvox::platform::windows {

struct ConsoleSize {
    int columns = 0;
    int rows = 0;
};

class WindowsConsole {
public:
    WindowsConsole();
    ~WindowsConsole();
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    // False when the process has no console (started detached): nothing is drawn.
    bool present() const { return output_ != INVALID_HANDLE_VALUE; }
    HANDLE output() const { return output_; }
    HANDLE input() const { return input_; }

    // The visible window's size and its top left cell in the buffer, read afresh.
    ConsoleSize windowSize() const;
    COORD windowOrigin() const;
    // Where the cursor is to stay when the console is given back (the output position).
    void noteCursorPosition(COORD position) { endCursor_ = position; }
    const CONSOLE_CURSOR_INFO& cursorAsFound() const { return found_.cursor; }

    // Gives everything back as found; only the first call does anything.
    void restore();

private:
    struct Found {
        DWORD inputMode = 0;
        DWORD outputMode = 0;
        bool haveInputMode = false;
        bool haveOutputMode = false;
        CONSOLE_SCREEN_BUFFER_INFOEX buffer{};
        bool haveBuffer = false;
        CONSOLE_CURSOR_INFO cursor{25, TRUE};
        UINT inputCodePage = 0;
        UINT outputCodePage = 0;
    };

    void enterRunModes();
    // The window made 80x25 where the console allows it (the buffer grown for it, never shrunk).
    void makePictureSize();
    static void restoreFromEnding(void* console);

    HANDLE output_ = INVALID_HANDLE_VALUE;
    HANDLE input_ = INVALID_HANDLE_VALUE;
    Found found_;
    std::optional<COORD> endCursor_;
    std::atomic<bool> restored_{false};
};

}  // namespace tallyvox::platform::windows
