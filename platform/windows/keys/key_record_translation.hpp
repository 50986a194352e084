// A console key record to the PC key the BIOS gives for it: the record's own
// scan code and character, with the Shift, Ctrl and Alt forms of the keys
// that have no character. No calls to the system here: the record's fields
// come in as plain values.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

// The fields of KEY_EVENT_RECORD that the translation reads.
struct KeyRecord {
    bool keyDown = true;
    std::uint16_t virtualKey = 0;
    std::uint16_t scanCode = 0;
    char16_t character = 0;
    std::uint32_t controlKeys = 0;  // dwControlKeyState
};

// The bits of dwControlKeyState.
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShift = 0x0010;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;

// Nothing for a release, a modifier alone, a character with no code page 437
// form, or a key the PC has no code for.
std::optional<PcKey> pcKeyOfRecord(const KeyRecord& record);

// The scan code of a character's key on a US keyboard (0: none), for text
// that arrives with no key of its own (a paste).
std::uint8_t scanCodeOfCharacter(std::uint8_t code);

}  // namespace tallyvox::platform::windows
