#include "platform/windows/keys/windows_keyboard.hpp"

#include <array>

#include "platform/windows/keys/key_record_translation.hpp"

namespace tallyvox::platform::windows {
namespace {

constexpr PcKey kBreakKey{0, 0, true};
constexpr std::uint8_t kCtrlC = 3;

KeyRecord keyRecordOf(const KEY_EVENT_RECORD& event) {
    return KeyRecord{event.bKeyDown != FALSE, event.wVirtualKeyCode, event.wVirtualScanCode,
                     char16_t(event.uChar.UnicodeChar), event.dwControlKeyState};
}

}  // namespace

WindowsKeyboard::WindowsKeyboard(WindowsConsole& console, WindowsDisplay& display)
    : console_(console), display_(display), breakEvent_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WindowsKeyboard::~WindowsKeyboard() {
    if (breakEvent_ != nullptr) ::CloseHandle(breakEvent_);
}

void WindowsKeyboard::breakPressed() {
    breaksPending_.fetch_add(1);
    if (breakEvent_ != nullptr) ::SetEvent(breakEvent_);
}

void WindowsKeyboard::takeBreaks() {
    for (int breaks = breaksPending_.exchange(0); breaks > 0; --breaks) buffer_.push_back(kBreakKey);
}

bool WindowsKeyboard::readRecords(bool keepKeys) {
    bool droppedCtrlC = false;
    std::array<INPUT_RECORD, 64> records{};
    for (;;) {
        DWORD waiting = 0;
        if (!::GetNumberOfConsoleInputEvents(console_.input(), &waiting) || waiting == 0) return droppedCtrlC;
        DWORD got = 0;
        if (!::ReadConsoleInputW(console_.input(), records.data(), DWORD(records.size()), &got) || got == 0)
            return droppedCtrlC;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                display_.takeResize();
                continue;
            }
            if (record.EventType != KEY_EVENT) continue;
            const auto key = pcKeyOfRecord(keyRecordOf(record.Event.KeyEvent));
            if (!key) continue;
            if (key->isBreak) continue;  // the control handler reports Ctrl-Break
            if (!keepKeys) {
                droppedCtrlC = droppedCtrlC || key->charCode == kCtrlC;
                continue;
            }
            for (WORD repeat = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); repeat > 0; --repeat)
                buffer_.push_back(*key);
        }
        if (keepKeys && keysHeldBack()) return droppedCtrlC;  // a resize to too small: the rest waits
    }
}

void WindowsKeyboard::gather(DWORD timeoutMs) {
    takeBreaks();
    if (lost()) return;
    const HANDLE handles[] = {console_.input(), breakEvent_};
    for (;;) {
        if (keysHeldBack()) {
            // Only the size is looked at until the picture shows again.
            INPUT_RECORD record{};
            DWORD got = 0;
            while (::PeekConsoleInputW(console_.input(), &record, 1, &got) && got == 1) {
                if (record.EventType == KEY_EVENT) break;
                ::ReadConsoleInputW(console_.input(), &record, 1, &got);
                if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) display_.takeResize();
            }
            if (!keysHeldBack()) continue;
            const DWORD waited = ::WaitForSingleObject(breakEvent_, timeoutMs == INFINITE ? 100 : std::min<DWORD>(timeoutMs, 100));
            takeBreaks();
            display_.takeResize();
            if (timeoutMs != INFINITE || !buffer_.empty() || waited == WAIT_OBJECT_0) return;
            continue;
        }
        readRecords(true);
        takeBreaks();
        if (!buffer_.empty() || timeoutMs == 0) return;
        const DWORD waited = ::WaitForMultipleObjects(2, handles, FALSE, timeoutMs);
        if (waited == WAIT_TIMEOUT || waited == WAIT_FAILED) return;
    }
}

std::optional<PcKey> WindowsKeyboard::takeKey() {
    if (buffer_.empty()) gather(0);
    if (buffer_.empty()) return std::nullopt;
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

PcKey WindowsKeyboard::waitKey() {
    while (buffer_.empty()) {
        if (lost()) return PcKey{kCtrlC, 46, false};  // no console to type on: as if Ctrl-C
        gather(INFINITE);
    }
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

bool WindowsKeyboard::keyWaiting() {
    if (buffer_.empty()) gather(0);
    return !buffer_.empty();
}

void WindowsKeyboard::flush() {
    gather(0);
    buffer_.clear();
}

void WindowsKeyboard::finishRun() {
    if (lost()) return;
    while (display_.showsNotice()) {
        if (readRecords(false)) return;  // Ctrl-C: a window that cannot grow
        if (breaksPending_.exchange(0) > 0) return;
        display_.takeResize();
        ::WaitForSingleObject(console_.input(), 100);
    }
}

}  // namespace tallyvox::platform::windows
