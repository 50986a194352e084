#pragma once

#include <optional>
#include <string>

#include "platform/pc_scan_codes.hpp"
#include "platform/platform.hpp"

namespace tallyvox::screen {

// The text pollKey gives for a key: one character for a key with a character
// code, code 0 and the scan code for a known key without one, nothing for
// Ctrl-Break and for extended keys the console does not know.
std::optional<std::string> keyText(const platform::PcKey& key);

// Ctrl-Break, whether the keyboard flags it or leaves it in the buffer with both codes 0.
constexpr bool isCtrlBreak(const platform::PcKey& key) {
    return key.isBreak || (key.charCode == 0 && key.scanCode == 0);
}

// A key with a character: not code 0, and not 224 with a scan code (a grey key of
// the enhanced keyboard). Code 224 with scan code 0 is the typed character 224.
constexpr bool hasCharacterCode(const platform::PcKey& key) {
    return !isCtrlBreak(key) && key.charCode != 0 &&
           !(key.charCode == platform::kGreyKeyCharCode && key.scanCode != 0);
}

// True for the extended keys the console knows (by their scan codes).
bool isKnownExtendedKey(std::uint8_t scanCode);

}  // namespace tallyvox::screen
