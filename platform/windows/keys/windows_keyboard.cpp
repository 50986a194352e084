/*
 * Turns console input records into PC keys in buffer_ and hands them out from its front. takeKey,
 * keyWaiting and flush call gather without waiting, waitKey calls it without a limit, and gather
 * leaves the reading to readRecords, which also passes resizes to the display. While the display
 * shows its notice, gather leaves key records in the console, still in order. controlKeySignalled
 * runs on another thread and only writes to the console's input, so buffer_ needs no lock.
 */
#include "platform/windows/keys/windows_keyboard.hpp"

#include <array>

#include "platform/pc_scan_codes.hpp"
#include "platform/windows/keys/key_record_translation.hpp"

namespace tallyvox::platform::windows {
namespace {

constexpr std::uint8_t kCtrlC = 3;
constexpr std::uint8_t kCScanCode = pc_scan::kC;
// Marks the Ctrl-Break records this keyboard writes itself: the console's own
// VK_CANCEL records (where it makes them) come with the control event too.
constexpr DWORD kSignalledMark = 0x80000000;

KeyRecord keyRecordOf(const KEY_EVENT_RECORD& event) {
    // The mark comes off here so that the translation sees plain state bits; readRecords tests it
    // on the raw event.
    return KeyRecord{event.bKeyDown != FALSE, event.wVirtualKeyCode, event.wVirtualScanCode,
                     char16_t(event.uChar.UnicodeChar), event.dwControlKeyState & ~kSignalledMark};
}

}  // namespace

WindowsKeyboard::WindowsKeyboard(WindowsConsole& console, WindowsDisplay& display)
    : console_(console), display_(display) {}

WindowsKeyboard::~WindowsKeyboard() = default;

void WindowsKeyboard::controlKeySignalled(bool ctrlC) {
    if (lost()) return;
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    if (ctrlC) {
        key.wVirtualKeyCode = 'C';
        key.wVirtualScanCode = kCScanCode;
        key.uChar.UnicodeChar = kCtrlC;
        key.dwControlKeyState = LEFT_CTRL_PRESSED;
    } else {
        key.wVirtualKeyCode = VK_CANCEL;
        // Without the mark readRecords would drop this record as the console's own. The Ctrl-C
        // record needs none, since that test looks at breaks alone.
        key.dwControlKeyState = LEFT_CTRL_PRESSED | kSignalledMark;
    }
    DWORD written = 0;
    ::WriteConsoleInputW(console_.input(), &record, 1, &written);
}

bool WindowsKeyboard::readRecords(bool keepKeys) {
    bool droppedCtrlC = false;
    std::array<INPUT_RECORD, 64> records{};
    for (;;) {
        DWORD waiting = 0;
        // ReadConsoleInputW blocks on an empty queue, so the count is asked before each batch.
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
            const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
            const auto key = pcKeyOfRecord(keyRecordOf(event));
            if (!key) continue;
            if (key->isBreak && (event.dwControlKeyState & kSignalledMark) == 0) continue;  // its event comes too
            if (!keepKeys) {
                droppedCtrlC = droppedCtrlC || key->charCode == kCtrlC || key->isBreak;
                continue;
            }
            // A held key can come as one record: a count of 3 gives three keys, and a count of 0
            // still gives one.
            for (WORD repeat = std::max<WORD>(event.wRepeatCount, 1); repeat > 0; --repeat) buffer_.push_back(*key);
        }
        // Tested once a batch is done, so keys among the up to 64 records already read are kept
        // even if they followed the resize.
        if (keepKeys && keysHeldBack()) return droppedCtrlC;  // a resize to too small: the rest waits
    }
}

void WindowsKeyboard::gather(DWORD timeoutMs) {
    if (lost()) return;
    for (;;) {
        if (keysHeldBack()) {
            // Only the size is looked at until the picture shows again: keys wait in the console.
            INPUT_RECORD record{};
            DWORD got = 0;
            // Discards what stands ahead of the first key and leaves that key in place. A resize
            // queued behind it stays unseen, so takeResize is called whatever was read.
            while (::PeekConsoleInputW(console_.input(), &record, 1, &got) && got == 1 && record.EventType != KEY_EVENT)
                ::ReadConsoleInputW(console_.input(), &record, 1, &got);
            display_.takeResize();
            if (!keysHeldBack()) continue;
            if (timeoutMs != INFINITE) return;
            ::Sleep(50);
            continue;
        }
        readRecords(true);
        if (!buffer_.empty() || timeoutMs == 0) return;
        // Any record ends the wait, even a key release that yields no key, so the loop reads again
        // until buffer_ has something.
        const DWORD waited = ::WaitForSingleObject(console_.input(), timeoutMs);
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
    // Keys already buffered are handed out before a lost console counts.
    while (buffer_.empty()) {
        if (lost()) return PcKey{kCtrlC, kCScanCode, false};  // no console to type on: as if Ctrl-C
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
    // Keys read here are dropped, not buffered. The wait ends early on input and otherwise after
    // 100 ms, when the size is looked at again.
    while (display_.showsNotice()) {
        if (readRecords(false)) return;  // Ctrl-C: a window that cannot grow
        display_.takeResize();
        ::WaitForSingleObject(console_.input(), 100);
    }
}

}  // namespace tallyvox::platform::windows
