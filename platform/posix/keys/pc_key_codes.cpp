#include "platform/posix/keys/pc_key_codes.hpp"

namespace tallyvox::platform::posix {
namespace {

constexpr std::uint8_t kGreyCharCode = 224;

struct NamedKeyCodes {
    std::uint8_t plain, shift, ctrl, alt;
    bool grey;
};

// One row per NamedKey, in its order.
constexpr std::array<NamedKeyCodes, 22> kNamedKeyCodes{{
    //plain shift ctrl alt  grey
    {72, 72, 141, 152, true},   // Up
    {80, 80, 145, 160, true},   // Down
    {75, 75, 115, 155, true},   // Left
    {77, 77, 116, 157, true},   // Right
    {71, 71, 119, 151, true},   // Home
    {79, 79, 117, 159, true},   // End
    {73, 73, 132, 153, true},   // PgUp
    {81, 81, 118, 161, true},   // PgDn
    {82, 82, 146, 162, true},   // Ins
    {83, 83, 147, 163, true},   // Del
    {59, 84, 94, 104, false},   // F1
    {60, 85, 95, 105, false},   // F2
    {61, 86, 96, 106, false},   // F3
    {62, 87, 97, 107, false},   // F4
    {63, 88, 98, 108, false},   // F5
    {64, 89, 99, 109, false},   // F6
    {65, 90, 100, 110, false},  // F7
    {66, 91, 101, 111, false},  // F8
    {67, 92, 102, 112, false},  // F9
    {68, 93, 103, 113, false},  // F10
    {133, 135, 137, 139, false},  // F11
    {134, 136, 138, 140, false},  // F12
}};
static_assert(kNamedKeyCodes.size() == std::size_t(NamedKey::F12) + 1);

// Scan codes of the US keyboard, by ASCII character (0: none). Shifted symbols share their key.
constexpr std::array<std::uint8_t, 128> kScanCodeOfAscii = [] {
    std::array<std::uint8_t, 128> table{};
    constexpr const char* kRows[] = {
        // characters, then their scan codes from the first
        "1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./",
    };
    constexpr std::uint8_t kFirstScan[] = {2, 16, 30, 43};
    constexpr const char* kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; kRows[row][i] != 0; ++i) {
            table[std::size_t(kRows[row][i])] = std::uint8_t(kFirstScan[row] + i);
            table[std::size_t(kShifted[row][i])] = std::uint8_t(kFirstScan[row] + i);
        }
    }
    table[' '] = 57;
    return table;
}();
static_assert(kScanCodeOfAscii['q'] == 16 && kScanCodeOfAscii['m'] == 50 && kScanCodeOfAscii['a'] == 30);
static_assert(kScanCodeOfAscii['1'] == 2 && kScanCodeOfAscii['0'] == 11 && kScanCodeOfAscii['/'] == 53);

// The control codes that are keys of their own on the PC.
constexpr std::uint8_t scanOfControl(std::uint8_t code) {
    switch (code) {
        case 0: return 3;     // Ctrl-2
        case 8: return 35;    // Ctrl-H (the Backspace key is the erase character)
        case 9: return 15;    // Tab
        case 10: return 36;   // Ctrl-J (Ctrl-Enter)
        case 13: return 28;   // Enter
        case 27: return 1;    // Esc
        case 28: return 43;   // Ctrl-backslash
        case 29: return 27;   // Ctrl-]
        case 30: return 7;    // Ctrl-6
        case 31: return 12;   // Ctrl-minus
        case 127: return 14;  // Ctrl-Backspace
        default: return code <= 26 ? kScanCodeOfAscii[std::size_t('a' + code - 1)] : 0;  // Ctrl with a letter
    }
}

}  // namespace

PcKey namedPcKey(NamedKey key, Modifiers modifiers) {
    const NamedKeyCodes& codes = kNamedKeyCodes[std::size_t(key)];
    const std::uint8_t scan = modifiers.alt ? codes.alt : modifiers.ctrl ? codes.ctrl : modifiers.shift ? codes.shift : codes.plain;
    const std::uint8_t charCode = codes.grey && !modifiers.alt ? kGreyCharCode : 0;
    return PcKey{charCode, scan, false};
}

PcKey characterPcKey(std::uint8_t code) {
    if (code < 32 || code == 127) return PcKey{code, scanOfControl(code), false};
    return PcKey{code, code < 128 ? kScanCodeOfAscii[code] : std::uint8_t(0), false};
}

std::optional<PcKey> altPcKey(std::uint8_t character) {
    if (character >= 'A' && character <= 'Z') character = std::uint8_t(character - 'A' + 'a');
    if (character >= 'a' && character <= 'z') return PcKey{0, kScanCodeOfAscii[character], false};
    if (character >= '1' && character <= '9') return PcKey{0, std::uint8_t(120 + character - '1'), false};
    if (character == '0') return PcKey{0, 129, false};
    if (character == '-') return PcKey{0, 130, false};
    if (character == '=') return PcKey{0, 131, false};
    return std::nullopt;
}

}  // namespace tallyvox::platform::posix
