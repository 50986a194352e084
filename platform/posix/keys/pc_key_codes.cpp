/*
 * Builds the PcKey for a named key, a character or Alt with a character, from lookup tables and a
 * few fixed cases. The three public functions keep no state and do not call each other. The
 * character one leaves control codes to a local helper, and only the Alt one can return nothing.
 */
#include "platform/posix/keys/pc_key_codes.hpp"

namespace tallyvox::platform::posix {
namespace {

// The control codes that are keys of their own on the PC.
constexpr std::uint8_t scanOfControl(std::uint8_t code) {
    switch (code) {
        case 0: return pc_scan::k2;              // Ctrl-2
        case 8: return pc_scan::kH;              // Ctrl-H (the Backspace key is the erase character)
        case 9: return pc_scan::kTab;
        case 10: return pc_scan::kJ;             // Ctrl-J (Ctrl-Enter)
        case 13: return pc_scan::kEnter;
        case 27: return pc_scan::kEsc;
        case 28: return pc_scan::kBackslash;     // Ctrl-backslash
        case 29: return pc_scan::kRightBracket;  // Ctrl-]
        case 30: return pc_scan::k6;             // Ctrl-6
        case 31: return pc_scan::kMinus;         // Ctrl-minus
        case 127: return pc_scan::kBackspace;    // Ctrl-Backspace
        // Code 3 reads the entry of 'a' + 2, which is 'c'; 8, 9, 10 and 13 never get here.
        default: return code <= 26 ? kScanCodeOfAscii[std::size_t('a' + code - 1)] : 0;  // Ctrl with a letter
    }
}

}  // namespace

PcKey namedPcKey(NamedKey key, Modifiers modifiers) {
    // The enumerator's value is the row, so enum and table must keep the same order.
    const NamedKeyScanCodes& codes = kNamedKeyScanCodes[std::size_t(key)];
    const std::uint8_t scan = modifiers.alt ? codes.alt : modifiers.ctrl ? codes.ctrl : modifiers.shift ? codes.shift : codes.plain;
    const std::uint8_t charCode = codes.grey && !modifiers.alt ? kGreyKeyCharCode : 0;
    return PcKey{charCode, scan, false};
}

PcKey characterPcKey(std::uint8_t code) {
    if (code < 32 || code == 127) return PcKey{code, scanOfControl(code), false};
    // From 128 up the scan code is 0 and the table is not read.
    return PcKey{code, code < 128 ? kScanCodeOfAscii[code] : std::uint8_t(0), false};
}

std::optional<PcKey> altPcKey(std::uint8_t character) {
    if (character >= 'A' && character <= 'Z') character = std::uint8_t(character - 'A' + 'a');
    if (character >= 'a' && character <= 'z') return PcKey{0, kScanCodeOfAscii[character], false};
    // Needs consecutive codes for Alt-1 to Alt-9: '3' gives kAlt1 + 2.
    if (character >= '1' && character <= '9') return PcKey{0, std::uint8_t(pc_scan::kAlt1 + character - '1'), false};
    if (character == '0') return PcKey{0, pc_scan::kAlt0, false};
    if (character == '-') return PcKey{0, pc_scan::kAltMinus, false};
    if (character == '=') return PcKey{0, pc_scan::kAltEquals, false};
    return std::nullopt;
}

}  // namespace tallyvox::platform::posix
