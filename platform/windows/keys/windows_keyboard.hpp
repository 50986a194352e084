// Keys from the console's input records, turned into PC keys and kept in a
// type-ahead buffer in the order typed. Ctrl-Break comes through the console
// control handler, and is put at the end of the console's input as a record of
// its own, so that it keeps its place among the keys typed before it.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>

#include "platform/platform.hpp"
#include "platform/windows/console/windows_console.hpp"
#include "platform/windows/console/windows_display.hpp"

namespace tallyvox::platform::windows {

class WindowsKeyboard : public Keyboard {
public:
    WindowsKeyboard(WindowsConsole& console, WindowsDisplay& display);
    ~WindowsKeyboard() override;
    WindowsKeyboard(const WindowsKeyboard&) = delete;
    WindowsKeyboard& operator=(const WindowsKeyboard&) = delete;

    std::optional<PcKey> takeKey() override;
    PcKey waitKey() override;
    bool keyWaiting() override;
    void flush() override;
    bool lost() override { return !console_.present() || console_.input() == INVALID_HANDLE_VALUE; }

    // From the control handler's thread: Ctrl-Break, or a Ctrl-C that the
    // console signalled instead of handing on as a key, goes in after the keys
    // typed before it.
    void controlKeySignalled(bool ctrlC);

    // The end of the run. While the window is too small for the picture it
    // waits until it is large enough and the last picture shows, so a run
    // never ends unseen; Ctrl-C typed then gives up the wait.
    void finishRun();

private:
    // Moves the console's waiting records into the buffer, waiting up to
    // timeoutMs for one (INFINITE: for ever); a resize is drawn at once.
    // While the window shows the too-small notice no key is taken.
    void gather(DWORD timeoutMs);
    // Takes every record waiting now; true when a Ctrl-C was among the dropped ones.
    bool readRecords(bool keepKeys);
    bool keysHeldBack() const { return display_.showsNotice(); }

    WindowsConsole& console_;
    WindowsDisplay& display_;
    std::deque<PcKey> buffer_;
};

}  // namespace tallyvox::platform::windows
