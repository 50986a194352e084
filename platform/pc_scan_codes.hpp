// The PC keyboard's scan codes as the BIOS reports them: every key the program
// knows, alone and with Shift, Ctrl or Alt, named once for the keyboards that
// make them and the logic that reads them. No operating system here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tallyvox::platform {

// The character code of a grey key (the cursor block of the enhanced keyboard) beside its scan code.
inline constexpr std::uint8_t kGreyKeyCharCode = 224;

namespace pc_scan {

// The main block of the US keyboard.
inline constexpr std::uint8_t kEsc = 1;
inline constexpr std::uint8_t k1 = 2, k2 = 3, k6 = 7, k0 = 11, kMinus = 12, kEquals = 13;
inline constexpr std::uint8_t kBackspace = 14, kTab = 15;
inline constexpr std::uint8_t kQ = 16, kP = 25, kRightBracket = 27, kEnter = 28;
inline constexpr std::uint8_t kA = 30, kH = 35, kJ = 36, kL = 38, kBackslash = 43;
inline constexpr std::uint8_t kZ = 44, kC = 46, kM = 50, kSlash = 53, kSpace = 57;

// The function keys and the cursor block.
inline constexpr std::uint8_t kF1 = 59, kF10 = 68;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
inline constexpr std::uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kF11 = 133, kF12 = 134;

// Keys with Shift, Ctrl or Alt that have codes of their own.
inline constexpr std::uint8_t kShiftF1 = 84, kAltF10 = 113;  // Shift-, Ctrl-, Alt-F1 to F10 run between them
inline constexpr std::uint8_t kCtrlPrtSc = 114, kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118, kCtrlHome = 119, kCtrlPgUp = 132;
inline constexpr std::uint8_t kAlt1 = 120, kAlt0 = 129, kAltMinus = 130, kAltEquals = 131;  // Alt-1 to Alt-9 in a row
inline constexpr std::uint8_t kAltF12 = 140;  // F11 and F12 alone and with Shift, Ctrl, Alt run from kF11

}  // namespace pc_scan

// The keys without a character, in the order of kNamedKeyScanCodes.
enum class PcNamedKey {
    Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};

struct NamedKeyScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
    bool grey;  // on the cursor block: character code kGreyKeyCharCode, but 0 with Alt
};

// One row per PcNamedKey, in its order.
inline constexpr std::array<NamedKeyScanCodes, 22> kNamedKeyScanCodes{{
    //plain shift ctrl alt  grey
    {pc_scan::kUp, pc_scan::kUp, 141, 152, true},
    {pc_scan::kDown, pc_scan::kDown, 145, 160, true},
    {pc_scan::kLeft, pc_scan::kLeft, pc_scan::kCtrlLeft, 155, true},
    {pc_scan::kRight, pc_scan::kRight, pc_scan::kCtrlRight, 157, true},
    {pc_scan::kHome, pc_scan::kHome, pc_scan::kCtrlHome, 151, true},
    {pc_scan::kEnd, pc_scan::kEnd, pc_scan::kCtrlEnd, 159, true},
    {pc_scan::kPgUp, pc_scan::kPgUp, pc_scan::kCtrlPgUp, 153, true},
    {pc_scan::kPgDn, pc_scan::kPgDn, pc_scan::kCtrlPgDn, 161, true},
    {pc_scan::kIns, pc_scan::kIns, 146, 162, true},
    {pc_scan::kDel, pc_scan::kDel, 147, 163, true},
    {59, 84, 94, 104, false},     // F1
    {60, 85, 95, 105, false},     // F2
    {61, 86, 96, 106, false},     // F3
    {62, 87, 97, 107, false},     // F4
    {63, 88, 98, 108, false},     // F5
    {64, 89, 99, 109, false},     // F6
    {65, 90, 100, 110, false},    // F7
    {66, 91, 101, 111, false},    // F8
    {67, 92, 102, 112, false},    // F9
    {68, 93, 103, 113, false},    // F10
    {133, 135, 137, 139, false},  // F11
    {134, 136, 138, 140, false},  // F12
}};
static_assert(kNamedKeyScanCodes.size() == std::size_t(PcNamedKey::F12) + 1);
static_assert(kNamedKeyScanCodes[std::size_t(PcNamedKey::F1)].plain == pc_scan::kF1);
static_assert(kNamedKeyScanCodes[std::size_t(PcNamedKey::F1)].shift == pc_scan::kShiftF1);
static_assert(kNamedKeyScanCodes[std::size_t(PcNamedKey::F10)].plain == pc_scan::kF10);
static_assert(kNamedKeyScanCodes[std::size_t(PcNamedKey::F10)].alt == pc_scan::kAltF10);
static_assert(kNamedKeyScanCodes[std::size_t(PcNamedKey::F11)].plain == pc_scan::kF11);
static_assert(kNamedKeyScanCodes[std::size_t(PcNamedKey::F12)].plain == pc_scan::kF12);
static_assert(kNamedKeyScanCodes[std::size_t(PcNamedKey::F12)].alt == pc_scan::kAltF12);

// Scan codes of the US keyboard, by printable ASCII character (0: none). Shifted symbols share their key.
inline constexpr std::array<std::uint8_t, 128> kScanCodeOfAscii = [] {
    std::array<std::uint8_t, 128> table{};
    constexpr const char* kRows[] = {
        // characters, then their scan codes from the first
        "1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./",
    };
    constexpr std::uint8_t kFirstScan[] = {pc_scan::k1, pc_scan::kQ, pc_scan::kA, pc_scan::kBackslash};
    constexpr const char* kShifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    for (int row = 0; row < 4; ++row) {
        for (int i = 0; kRows[row][i] != 0; ++i) {
            table[std::size_t(kRows[row][i])] = std::uint8_t(kFirstScan[row] + i);
            table[std::size_t(kShifted[row][i])] = std::uint8_t(kFirstScan[row] + i);
        }
    }
    table[' '] = pc_scan::kSpace;
    return table;
}();
static_assert(kScanCodeOfAscii['q'] == pc_scan::kQ && kScanCodeOfAscii['p'] == pc_scan::kP);
static_assert(kScanCodeOfAscii['a'] == pc_scan::kA && kScanCodeOfAscii['l'] == pc_scan::kL);
static_assert(kScanCodeOfAscii['h'] == pc_scan::kH && kScanCodeOfAscii['j'] == pc_scan::kJ);
static_assert(kScanCodeOfAscii['z'] == pc_scan::kZ && kScanCodeOfAscii['c'] == pc_scan::kC);
static_assert(kScanCodeOfAscii['m'] == pc_scan::kM);
static_assert(kScanCodeOfAscii['1'] == pc_scan::k1 && kScanCodeOfAscii['2'] == pc_scan::k2);
static_assert(kScanCodeOfAscii['6'] == pc_scan::k6 && kScanCodeOfAscii['0'] == pc_scan::k0);
static_assert(kScanCodeOfAscii['-'] == pc_scan::kMinus && kScanCodeOfAscii['='] == pc_scan::kEquals);
static_assert(kScanCodeOfAscii[']'] == pc_scan::kRightBracket && kScanCodeOfAscii['/'] == pc_scan::kSlash);

}  // namespace tallyvox::platform
