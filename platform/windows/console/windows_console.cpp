#include "platform/windows/console/windows_console.hpp"

#include <algorithm>

#include "platform/platform.hpp"
#include "platform/windows/console/console_cells.hpp"
#include "platform/windows/process/run_ending.hpp"

namespace tallyvox::platform::windows {
namespace {

HANDLE openConsole(const wchar_t* name) {
    return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         0, nullptr);
}

// SetConsoleScreenBufferInfoEx takes the window's right and bottom as one past
// the last cell, where GetConsoleScreenBufferInfoEx gives the last cell itself:
// handed back unchanged the window would shrink by a row and a column.
void setBufferInfo(HANDLE output, CONSOLE_SCREEN_BUFFER_INFOEX info) {
    info.cbSize = sizeof info;
    info.srWindow.Right += 1;
    info.srWindow.Bottom += 1;
    ::SetConsoleScreenBufferInfoEx(output, &info);
}

}  // namespace

WindowsConsole::WindowsConsole() {
    output_ = openConsole(L"CONOUT$");
    input_ = openConsole(L"CONIN$");
    if (output_ == INVALID_HANDLE_VALUE) return;

    found_.haveOutputMode = ::GetConsoleMode(output_, &found_.outputMode);
    found_.haveInputMode = input_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(input_, &found_.inputMode);
    found_.buffer.cbSize = sizeof found_.buffer;
    found_.haveBuffer = ::GetConsoleScreenBufferInfoEx(output_, &found_.buffer);
    ::GetConsoleCursorInfo(output_, &found_.cursor);
    found_.inputCodePage = ::GetConsoleCP();
    found_.outputCodePage = ::GetConsoleOutputCP();
    RunEnding::add(restoreFromEnding, this);
    enterRunModes();
}

WindowsConsole::~WindowsConsole() {
    restore();
    RunEnding::remove(restoreFromEnding, this);
    if (input_ != INVALID_HANDLE_VALUE) ::CloseHandle(input_);
    if (output_ != INVALID_HANDLE_VALUE) ::CloseHandle(output_);
}

void WindowsConsole::enterRunModes() {
    if (found_.haveInputMode) {
        // Keys as records: no line editing, no echo, Ctrl-C as the key it is
        // (processed input off), size changes reported; quick edit as it was.
        const DWORD keep = found_.inputMode & ENABLE_QUICK_EDIT_MODE;
        ::SetConsoleMode(input_, keep | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT);
    }
    if (found_.haveBuffer) {
        CONSOLE_SCREEN_BUFFER_INFOEX info = found_.buffer;
        std::copy(kVgaPalette.begin(), kVgaPalette.end(), info.ColorTable);
        setBufferInfo(output_, info);
    }
    makePictureSize();
}

void WindowsConsole::makePictureSize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_, &info)) return;
    const ConsoleSize window{info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
    if (window.columns >= kScreenColumns && window.rows >= kScreenRows) return;
    // A screen that cannot show 80x25 keeps its window: the notice tells why.
    const COORD largest = ::GetLargestConsoleWindowSize(output_);
    if (largest.X < kScreenColumns || largest.Y < kScreenRows) return;
    const COORD buffer{SHORT(std::max<int>(info.dwSize.X, info.srWindow.Left + kScreenColumns)),
                       SHORT(std::max<int>(info.dwSize.Y, info.srWindow.Top + kScreenRows))};
    if (buffer.X != info.dwSize.X || buffer.Y != info.dwSize.Y) ::SetConsoleScreenBufferSize(output_, buffer);
    SMALL_RECT wanted = info.srWindow;
    wanted.Right = SHORT(std::max<int>(info.srWindow.Right, info.srWindow.Left + kScreenColumns - 1));
    wanted.Bottom = SHORT(std::max<int>(info.srWindow.Bottom, info.srWindow.Top + kScreenRows - 1));
    ::SetConsoleWindowInfo(output_, TRUE, &wanted);  // refused where the screen cannot show it: the notice then
}

ConsoleSize WindowsConsole::windowSize() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_, &info)) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

COORD WindowsConsole::windowOrigin() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output_, &info)) return {0, 0};
    return {info.srWindow.Left, info.srWindow.Top};
}

void WindowsConsole::restore() {
    if (!present() || restored_.exchange(true)) return;
    if (found_.haveBuffer) {
        // The size and palette as found; the picture stays in the buffer, as the DOS screen did.
        setBufferInfo(output_, found_.buffer);
    }
    ::SetConsoleCursorInfo(output_, &found_.cursor);
    if (endCursor_) ::SetConsoleCursorPosition(output_, *endCursor_);
    if (found_.haveInputMode) ::SetConsoleMode(input_, found_.inputMode);
    if (found_.haveOutputMode) ::SetConsoleMode(output_, found_.outputMode);
    if (found_.inputCodePage != 0) ::SetConsoleCP(found_.inputCodePage);
    if (found_.outputCodePage != 0) ::SetConsoleOutputCP(found_.outputCodePage);
}

void WindowsConsole::restoreFromEnding(void* console) { static_cast<WindowsConsole*>(console)->restore(); }

}  // namespace tallyvox::platform::windows
