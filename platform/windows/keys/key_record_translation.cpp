#include "platform/windows/keys/key_record_translation.hpp"

#include <array>

#include "platform/code_page_437.hpp"
#include "platform/pc_scan_codes.hpp"

namespace tallyvox::platform::windows {
namespace {

// Virtual-key codes of the keys below (winuser.h).
constexpr std::uint16_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkEscape = 0x1B;
constexpr std::uint16_t kVkCancel = 0x03;  // Ctrl-Break
constexpr std::uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkCapital = 0x14;
constexpr std::uint16_t kVkNumLock = 0x90, kVkScroll = 0x91, kVkLwin = 0x5B, kVkRwin = 0x5C, kVkApps = 0x5D;
constexpr std::uint16_t kVkF1 = 0x70, kVkF12 = 0x7B;

// The virtual key of each named key.
struct NamedVirtualKey {
    std::uint16_t virtualKey;
    PcNamedKey key;
};

constexpr std::array<NamedVirtualKey, 22> kNamedVirtualKeys{{
    {0x26, PcNamedKey::Up},   {0x28, PcNamedKey::Down}, {0x25, PcNamedKey::Left},  {0x27, PcNamedKey::Right},
    {0x24, PcNamedKey::Home}, {0x23, PcNamedKey::End},  {0x21, PcNamedKey::PgUp},  {0x22, PcNamedKey::PgDn},
    {0x2D, PcNamedKey::Ins},  {0x2E, PcNamedKey::Del},  {0x70, PcNamedKey::F1},    {0x71, PcNamedKey::F2},
    {0x72, PcNamedKey::F3},   {0x73, PcNamedKey::F4},   {0x74, PcNamedKey::F5},    {0x75, PcNamedKey::F6},
    {0x76, PcNamedKey::F7},   {0x77, PcNamedKey::F8},   {0x78, PcNamedKey::F9},    {0x79, PcNamedKey::F10},
    {0x7A, PcNamedKey::F11},  {0x7B, PcNamedKey::F12},
}};

// Scan codes of the US keyboard by ASCII character (0: none), with the control keys a pasted text may hold.
constexpr std::array<std::uint8_t, 128> kScanCodeOfAsciiKey = [] {
    std::array<std::uint8_t, 128> table = kScanCodeOfAscii;
    table['\r'] = pc_scan::kEnter;
    table['\t'] = pc_scan::kTab;
    table['\b'] = pc_scan::kBackspace;
    table[27] = pc_scan::kEsc;
    return table;
}();

bool isModifierAlone(std::uint16_t vk) {
    return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkCapital || vk == kVkNumLock ||
           vk == kVkScroll || vk == kVkLwin || vk == kVkRwin || vk == kVkApps || (vk >= 0xA0 && vk <= 0xA5);
}

// Alt of the BIOS: character 0 and the key's scan code; the digit row's own codes.
std::optional<PcKey> altKey(std::uint16_t vk, std::uint8_t scan) {
    if (vk >= '1' && vk <= '9') return PcKey{0, std::uint8_t(pc_scan::kAlt1 + (vk - '1')), false};
    if (vk == '0') return PcKey{0, pc_scan::kAlt0, false};
    if (vk == 0xBD) return PcKey{0, pc_scan::kAltMinus, false};
    if (vk == 0xBB) return PcKey{0, pc_scan::kAltEquals, false};
    if (vk >= 'A' && vk <= 'Z') return PcKey{0, scan, false};
    return std::nullopt;
}

}  // namespace

std::uint8_t scanCodeOfCharacter(std::uint8_t code) { return code < 128 ? kScanCodeOfAsciiKey[code] : 0; }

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

    for (const NamedVirtualKey& named : kNamedVirtualKeys) {
        if (named.virtualKey != record.virtualKey) continue;
        const NamedKeyScanCodes& codes = kNamedKeyScanCodes[std::size_t(named.key)];
        // Alt wins over Ctrl, Ctrl over Shift, as on the PC.
        const std::uint8_t code = alt ? codes.alt : ctrl ? codes.ctrl : shift ? codes.shift : codes.plain;
        // A grey key gives character 224 on the cursor block only (0 on the keypad, or with Alt).
        const bool grey = codes.grey && enhanced && !alt;
        return PcKey{grey ? kGreyKeyCharCode : std::uint8_t(0), code, false};
    }
    if (record.virtualKey >= kVkF1 && record.virtualKey <= kVkF12) return std::nullopt;

    if (alt) return altKey(record.virtualKey, scan);
    if (record.virtualKey == kVkTab && shift) return PcKey{0, pc_scan::kTab, false};
    if (record.virtualKey == kVkBack) return PcKey{std::uint8_t(ctrl ? 127 : 8), pc_scan::kBackspace, false};
    if (record.virtualKey == kVkReturn) {
        // The keypad's Enter reports scan code 224, as the grey keys do.
        return PcKey{std::uint8_t(ctrl ? 10 : 13), enhanced ? kGreyKeyCharCode : pc_scan::kEnter, false};
    }
    if (record.virtualKey == kVkEscape) return PcKey{27, pc_scan::kEsc, false};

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
