// The PC keyboard as the BIOS reports it: the scan code of every key the
// terminal can send, alone and with Shift, Ctrl or Alt. No operating system here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// The keys without a character, in the order of the table below.
enum class NamedKey {
    Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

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

inline constexpr PcKey kEscKey{27, 1, false};
inline constexpr PcKey kBackspaceKey{8, 14, false};
inline constexpr PcKey kShiftTabKey{0, 15, false};

}  // namespace tallyvox::platform::posix
