// The PC keys of what the terminal can send: a named key with its modifiers,
// a character, Alt with a character. No operating system here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/pc_scan_codes.hpp"
#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// The keys without a character.
using NamedKey = PcNamedKey;

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// CSI modifier parameter m = 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8); Meta counts as Alt.
constexpr Modifiers modifiersOfParameter(int m) {
    const int bits = m > 0 ? m - 1 : 0;
    return Modifiers{(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// The BIOS code of a named key. Alt wins over Ctrl, Ctrl over Shift, as on the PC.
// Grey keys (the cursor block) report character code 224, but 0 with Alt.
PcKey namedPcKey(NamedKey key, Modifiers modifiers);

// A key with a character (ASCII, control codes), with the scan code of its key on a US keyboard.
PcKey characterPcKey(std::uint8_t code);

// Alt with a letter, digit, minus or equals; nothing for a key the PC has no Alt code for.
std::optional<PcKey> altPcKey(std::uint8_t character);

inline constexpr PcKey kEscKey{27, pc_scan::kEsc, false};
inline constexpr PcKey kBackspaceKey{8, pc_scan::kBackspace, false};
inline constexpr PcKey kShiftTabKey{0, pc_scan::kTab, false};

}  // namespace tallyvox::platform::posix
