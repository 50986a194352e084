#include "screen/key_translation.hpp"

namespace tallyvox::screen {

bool isKnownExtendedKey(std::uint8_t scanCode) {
    switch (scanCode) {
        case 3:                           // Ctrl-2
        case 15:                          // Shift-Tab
        case 71: case 72: case 73:        // Home, Up, PgUp
        case 75: case 77:                 // Left, Right
        case 79: case 80: case 81:        // End, Down, PgDn
        case 82: case 83:                 // Ins, Del
        case 114:                         // Ctrl-PrtSc
        case 115: case 116: case 117:     // Ctrl-Left, Ctrl-Right, Ctrl-End
        case 118: case 119:               // Ctrl-PgDn, Ctrl-Home
        case 132:                         // Ctrl-PgUp
            return true;
        default: break;
    }
    if (scanCode >= 16 && scanCode <= 25) return true;    // Alt-Q to Alt-P
    if (scanCode >= 30 && scanCode <= 38) return true;    // Alt-A to Alt-L
    if (scanCode >= 44 && scanCode <= 50) return true;    // Alt-Z to Alt-M
    if (scanCode >= 59 && scanCode <= 68) return true;    // F1 to F10
    if (scanCode >= 84 && scanCode <= 113) return true;   // Shift-, Ctrl-, Alt-F1 to F10
    if (scanCode >= 120 && scanCode <= 131) return true;  // Alt-1 to Alt-0, Alt-minus, Alt-equals
    if (scanCode >= 133 && scanCode <= 140) return true;  // F11, F12 alone and with Shift, Ctrl, Alt
    return false;
}

std::optional<std::string> keyText(const platform::PcKey& key) {
    if (isCtrlBreak(key)) return std::nullopt;
    if (hasCharacterCode(key)) return std::string(1, char(key.charCode));
    if (!isKnownExtendedKey(key.scanCode)) return std::nullopt;
    return std::string{'\0', char(key.scanCode)};
}

}  // namespace tallyvox::screen
