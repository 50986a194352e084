#include "screen/entry_keys.hpp"

#include <array>

#include "platform/pc_scan_codes.hpp"
#include "screen/key_translation.hpp"

namespace tallyvox::screen {
namespace {

using A = EntryAction;

// Codes 0 to 31; every code from 32 to 255 (127 included) is a typed character.
constexpr std::array<EntryAction, 32> kControlCodeActions{
    A::Ignored,        // 0: no character
    A::Typed,          // 1
    A::WordLeft,       // 2: Ctrl-B
    A::Break,          // 3: Ctrl-C
    A::Typed,          // 4
    A::DeleteToEnd,    // 5: Ctrl-E
    A::WordRight,      // 6: Ctrl-F
    A::Beep,           // 7: Ctrl-G
    A::DeleteLeft,     // 8: Backspace, Ctrl-H
    A::Tab,            // 9: Tab, Ctrl-I
    A::Nothing,        // 10: Ctrl-J, Ctrl-Enter
    A::Home,           // 11: Ctrl-K
    A::Beep,           // 12: Ctrl-L
    A::Accept,         // 13: Enter
    A::End,            // 14: Ctrl-N
    A::Typed,          // 15
    A::Typed,          // 16
    A::Typed,          // 17
    A::ToggleInsert,   // 18: Ctrl-R
    A::Typed,          // 19
    A::ToggleKeyLine,  // 20: Ctrl-T
    A::Erase,          // 21: Ctrl-U
    A::Typed,          // 22
    A::Typed,          // 23
    A::Typed,          // 24
    A::Typed,          // 25
    A::Typed,          // 26
    A::Erase,          // 27: Esc
    A::Right,          // 28: Ctrl-backslash
    A::Left,           // 29: Ctrl-]
    A::Beep,           // 30: Ctrl-^
    A::Beep,           // 31: Ctrl-_
};

// Keys without a character code, by scan code.
EntryAction actionOfScanCode(std::uint8_t scanCode) {
    namespace pc_scan = platform::pc_scan;
    switch (scanCode) {
        case pc_scan::kHome: return A::Home;
        case pc_scan::kLeft: return A::Left;
        case pc_scan::kRight: return A::Right;
        case pc_scan::kEnd: return A::End;
        case pc_scan::kIns: return A::ToggleInsert;
        case pc_scan::kDel: return A::DeleteHere;
        case pc_scan::kCtrlLeft: return A::WordLeft;
        case pc_scan::kCtrlRight: return A::WordRight;
        case pc_scan::kCtrlEnd: return A::DeleteToEnd;
        default: break;
    }
    if (scanCode >= pc_scan::kF1 && scanCode <= pc_scan::kF10) return A::Silent;
    if (scanCode == pc_scan::kF11 || scanCode == pc_scan::kF12) return A::Silent;
    // Every other key the console knows beeps: Up, Down, PgUp, PgDn, Ctrl-Home,
    // Ctrl-PgUp, Ctrl-PgDn, Ctrl-PrtSc, Ctrl-2, Shift-Tab, the Alt keys and the
    // function keys with Shift, Ctrl or Alt.
    return isKnownExtendedKey(scanCode) ? A::Beep : A::Ignored;
}

}  // namespace

EntryAction entryActionOfCharacter(std::uint8_t code) {
    return code < kControlCodeActions.size() ? kControlCodeActions[code] : A::Typed;
}

EntryAction entryActionOfKey(const platform::PcKey& key) {
    if (isCtrlBreak(key)) return A::Break;
    if (hasCharacterCode(key)) return entryActionOfCharacter(key.charCode);
    return actionOfScanCode(key.scanCode);
}

}  // namespace tallyvox::screen
