/*
 * Turns a key into the text a key poll reports, and decides by scan code which keys without a
 * character are known. The line entry uses the same decision to choose between a beep and silence,
 * so a scan code added here affects both.
 */
#include "screen/key_translation.hpp"

namespace tallyvox::screen {

bool isKnownExtendedKey(std::uint8_t scanCode) {
    namespace pc_scan = platform::pc_scan;
    switch (scanCode) {
        case pc_scan::k2:  // Ctrl-2
        case pc_scan::kTab:  // Shift-Tab
        case pc_scan::kHome: case pc_scan::kUp: case pc_scan::kPgUp:
        case pc_scan::kLeft: case pc_scan::kRight:
        case pc_scan::kEnd: case pc_scan::kDown: case pc_scan::kPgDn:
        case pc_scan::kIns: case pc_scan::kDel:
        case pc_scan::kCtrlPrtSc:
        case pc_scan::kCtrlLeft: case pc_scan::kCtrlRight: case pc_scan::kCtrlEnd:
        case pc_scan::kCtrlPgDn: case pc_scan::kCtrlHome:
        case pc_scan::kCtrlPgUp:
            return true;
        default: break;
    }
    // The Alt letters by their keys' rows.
    if (scanCode >= pc_scan::kQ && scanCode <= pc_scan::kP) return true;
    if (scanCode >= pc_scan::kA && scanCode <= pc_scan::kL) return true;
    if (scanCode >= pc_scan::kZ && scanCode <= pc_scan::kM) return true;
    if (scanCode >= pc_scan::kF1 && scanCode <= pc_scan::kF10) return true;
    if (scanCode >= pc_scan::kShiftF1 && scanCode <= pc_scan::kAltF10) return true;
    if (scanCode >= pc_scan::kAlt1 && scanCode <= pc_scan::kAltEquals) return true;
    if (scanCode >= pc_scan::kF11 && scanCode <= pc_scan::kAltF12) return true;
    return false;
}

std::optional<std::string> keyText(const platform::PcKey& key) {
    // hasCharacterCode is false for Ctrl-Break too, so without this test a flagged break would go
    // on to the scan code lookup.
    if (isCtrlBreak(key)) return std::nullopt;
    if (hasCharacterCode(key)) return std::string(1, char(key.charCode));
    if (!isKnownExtendedKey(key.scanCode)) return std::nullopt;
    // The braces build a two-character string that keeps the leading zero; a grey key's 224 is
    // also replaced by that zero.
    return std::string{'\0', char(key.scanCode)};
}

}  // namespace tallyvox::screen
