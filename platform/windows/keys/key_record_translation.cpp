#include "platform/windows/keys/key_record_translation.hpp"

#include <array>

#include "platform/code_page_437.hpp"

namespace tallyvox::platform::windows {
namespace {

constexpr std::uint8_t kGreyCharCode = 224;

// Virtual-key codes of the keys below (winuser.h).
constexpr std::uint16_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B;
constexpr std::uint16_t kVkCancel = 0x03;  // Ctrl-Break
constexpr std::uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14;
constexpr std::uint16_t kVkNumLock = 0x90, kVkScroll = 0x91, kVkLwin = 0x5B, kVkRwin = 0x5C, kVkApps = 0x5D;
constexpr std::uint16_t kVkF1 = 0x70, kVkF12 = 0x7B;

struct NamedKeyCodes {
    std::uint16_t virtualKey;
    std::uint8_t plain, shift, ctrl, alt;
    bool grey;  // on the cursor block, character 224 (0 on the keypad, or with Alt)
};

constexpr std::array<NamedKeyCodes, 22> kNamedKeys{{
    //  vk   plain shift ctrl alt  grey
    {0x26, 72, 72, 141, 152, true},   // Up
    {0x28, 80, 80, 145, 160, true},   // Down
    {0x25, 75, 75, 115, 155, true},   // Left
    {0x27, 77, 77, 116, 157, true},   // Right
    {0x24, 71, 71, 119, 151, true},   // Home
    {0x23, 79, 79, 117, 159, true},   // End
    {0x21, 73, 73, 132, 153, true},   // PgUp
    {0x22, 81, 81, 118, 161, true},   // PgDn
    {0x2D, 82, 82, 146, 162, true},   // Ins
    {0x2E, 83, 83, 147, 163, true},   // Del
    {0x70, 59, 84, 94, 104, false},   // F1
    {0x71, 60, 85, 95, 105, false},   // F2
    {0x72, 61, 86, 96, 106, false},   // F3
    {0x73, 62, 87, 97, 107, false},   // F4
    {0x74, 63, 88, 98, 108, false},   // F5
    {0x75, 64, 89, 99, 109, false},   // F6
    {0x76, 65, 90, 100, 110, false},  // F7
    {0x77, 66, 91, 101, 111, false},  // F8
    {0x78, 67, 92, 102, 112, false},  // F9
    {0x79, 68, 93, 103, 113, false},  // F10
    {0x7A, 133, 135, 137, 139, false},  // F11
    {0x7B, 134, 136, 138, 140, false},  // F12
}};

// Scan codes of the US keyboard by ASCII character (0: none); shifted symbols share their key.
constexpr std::array<std::uint8_t, 128> kScanCodeOfAscii = [] {
    std::array<std::uint8_t, 128> table{};
    constexpr const char* kRows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    constexpr std::uint8_t kFirstScan[] = {2, 16, 30, 43};
    constexpr const char* kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    for (int row = 0; row < 4; ++row)
        for (int i = 0; kRows[row][i] != 0; ++i) {
            table[std::size_t(kRows[row][i])] = std::uint8_t(kFirstScan[row] + i);
            table[std::size_t(kShifted[row][i])] = std::uint8_t(kFirstScan[row] + i);
        }
    table[' '] = 57;
    table['\r'] = 28;
    table['\t'] = 15;
    table['\b'] = 14;
    table[27] = 1;
    return table;
}();
static_assert(kScanCodeOfAscii['a'] == 30 && kScanCodeOfAscii['Q'] == 16 && kScanCodeOfAscii['/'] == 53);

bool isModifierAlone(std::uint16_t vk) {
    return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkCapital || vk == kVkNumLock ||
           vk == kVkScroll || vk == kVkLwin || vk == kVkRwin || vk == kVkApps || (vk >= 0xA0 && vk <= 0xA5);
}

// Alt of the BIOS: character 0 and the key's scan code; the digit row's own codes.
std::optional<PcKey> altKey(std::uint16_t vk, std::uint8_t scan) {
    if (vk >= '1' && vk <= '9') return PcKey{0, std::uint8_t(120 + (vk - '1')), false};
    if (vk == '0') return PcKey{0, 129, false};
    if (vk == 0xBD) return PcKey{0, 130, false};  // minus
    if (vk == 0xBB) return PcKey{0, 131, false};  // equals
    if (vk >= 'A' && vk <= 'Z') return PcKey{0, scan, false};
    return std::nullopt;
}

}  // namespace

std::uint8_t scanCodeOfCharacter(std::uint8_t code) { return code < 128 ? kScanCodeOfAscii[code] : 0; }

std::optional<PcKey> pcKeyOfRecord(const KeyRecord& record) {
    if (!record.keyDown || isModifierAlone(record.virtualKey)) return std::nullopt;
    if (record.virtualKey == kVkCancel) return PcKey{0, 0, true};

    const bool shift = (record.controlKeys & kShift) != 0;
    const bool ctrl = (record.controlKeys & (kLeftCtrl | kRightCtrl)) != 0;
    // AltGr comes as right Alt with left Ctrl: it types characters, it is no Alt.
    const bool altGr = (record.controlKeys & kRightAlt) != 0 && (record.controlKeys & kLeftCtrl) != 0;
    const bool alt = (record.controlKeys & (kLeftAlt | kRightAlt)) != 0 && !altGr;
    const bool enhanced = (record.controlKeys & kEnhancedKey) != 0;
    const std::uint8_t scan = std::uint8_t(record.scanCode);

    for (const NamedKeyCodes& named : kNamedKeys) {
        if (named.virtualKey != record.virtualKey) continue;
        // Alt wins over Ctrl, Ctrl over Shift, as on the PC.
        const std::uint8_t code = alt ? named.alt : ctrl ? named.ctrl : shift ? named.shift : named.plain;
        const bool grey = named.grey && enhanced && !alt;
        return PcKey{grey ? kGreyCharCode : std::uint8_t(0), code, false};
    }
    if (record.virtualKey >= kVkF1 && record.virtualKey <= kVkF12) return std::nullopt;

    if (alt) return altKey(record.virtualKey, scan);
    if (record.virtualKey == kVkTab && shift) return PcKey{0, 15, false};
    if (record.virtualKey == kVkBack) return PcKey{std::uint8_t(ctrl ? 127 : 8), 14, false};
    if (record.virtualKey == kVkReturn) {
        // The keypad's Enter reports scan code 224, as the grey keys do.
        return PcKey{std::uint8_t(ctrl ? 10 : 13), enhanced ? kGreyCharCode : std::uint8_t(28), false};
    }
    if (record.virtualKey == kVkEscape) return PcKey{27, 1, false};

    if (record.character == 0) return std::nullopt;
    const char32_t character = record.character;
    std::optional<std::uint8_t> code;
    if (character < 0x80) code = std::uint8_t(character);  // ASCII and the control codes (Ctrl-C is 3)
    else code = codeOfCharacter(character);
    if (!code) return std::nullopt;
    // A key typed has its own scan code; a pasted character may come with none.
    const std::uint8_t keyScan = scan != 0 ? scan : scanCodeOfCharacter(*code);
    return PcKey{*code, keyScan, false};
}

}  // namespace tallyvox::platform::windows
