// Console key records to the PC keys the BIOS gives: one record a line.
#include "platform/windows/keys/key_record_translation.hpp"

#include <gtest/gtest.h>

namespace tallyvox::platform::windows {
namespace {

constexpr std::uint32_t kNone = 0;
constexpr std::uint32_t kCtrl = kLeftCtrl;
constexpr std::uint32_t kAlt = kLeftAlt;
constexpr std::uint32_t kGrey = kEnhancedKey;
// Windows reports AltGr as right Alt together with left Ctrl. The pair must be recognised as such,
// or '@' typed with AltGr would be taken for an Alt or Ctrl key.
constexpr std::uint32_t kAltGr = kRightAlt | kLeftCtrl;

struct Case {
    const char* name;
    KeyRecord record;
    // Empty when the record gives no key, as for a release, a modifier pressed alone, or a
    // character that code page 437 lacks.
    std::optional<PcKey> key;
};

// A key without a character has code 0, or 224 when the record carries the enhanced flag, and is
// told apart by its scan code. Modifiers can change that scan code: F1 is 59 but 84 with Shift,
// and Alt-1 turns 2 into 120. Alt also overrides the 224, so Alt-Home gives 0 and 151. Keypad
// Enter is the reverse case, keeping 13 as its character and taking 224 as its scan code.
const Case kCases[] = {
    {"a", {true, 'A', 30, u'a', kNone}, PcKey{'a', 30}},
    {"Shift-A", {true, 'A', 30, u'A', kShift}, PcKey{'A', 30}},
    {"Ctrl-C is code 3", {true, 'C', 46, 3, kCtrl}, PcKey{3, 46}},
    {"Ctrl-A", {true, 'A', 30, 1, kCtrl}, PcKey{1, 30}},
    {"Alt-X", {true, 'X', 45, u'x', kAlt}, PcKey{0, 45}},
    {"Alt-1", {true, '1', 2, u'1', kAlt}, PcKey{0, 120}},
    {"Alt-0", {true, '0', 11, u'0', kAlt}, PcKey{0, 129}},
    {"AltGr types its character", {true, 'Q', 16, u'@', kAltGr}, PcKey{'@', 16}},
    {"a released", {false, 'A', 30, u'a', kNone}, std::nullopt},
    {"Shift alone", {true, 0x10, 42, 0, kShift}, std::nullopt},
    {"grey Up", {true, 0x26, 72, 0, kGrey}, PcKey{224, 72}},
    {"keypad Up (NumLock off)", {true, 0x26, 72, 0, kNone}, PcKey{0, 72}},
    {"grey Ins", {true, 0x2D, 82, 0, kGrey}, PcKey{224, 82}},
    {"grey Del", {true, 0x2E, 83, 0, kGrey}, PcKey{224, 83}},
    {"Ctrl-Left", {true, 0x25, 75, 0, kGrey | kCtrl}, PcKey{224, 115}},
    {"Ctrl-End", {true, 0x23, 79, 0, kGrey | kCtrl}, PcKey{224, 117}},
    {"Alt-Home", {true, 0x24, 71, 0, kGrey | kAlt}, PcKey{0, 151}},
    {"Shift-PgDn", {true, 0x22, 81, 0, kGrey | kShift}, PcKey{224, 81}},
    {"F1", {true, 0x70, 59, 0, kNone}, PcKey{0, 59}},
    {"Shift-F1", {true, 0x70, 59, 0, kShift}, PcKey{0, 84}},
    {"Ctrl-F10", {true, 0x79, 68, 0, kCtrl}, PcKey{0, 103}},
    {"Alt-F12", {true, 0x7B, 88, 0, kAlt}, PcKey{0, 140}},
    {"Enter", {true, 0x0D, 28, u'\r', kNone}, PcKey{13, 28}},
    {"keypad Enter", {true, 0x0D, 28, u'\r', kGrey}, PcKey{13, 224}},
    {"Ctrl-Enter", {true, 0x0D, 28, u'\n', kCtrl}, PcKey{10, 28}},
    {"Backspace", {true, 0x08, 14, 8, kNone}, PcKey{8, 14}},
    {"Ctrl-Backspace", {true, 0x08, 14, 127, kCtrl}, PcKey{127, 14}},
    {"Tab", {true, 0x09, 15, u'\t', kNone}, PcKey{9, 15}},
    {"Shift-Tab", {true, 0x09, 15, u'\t', kShift}, PcKey{0, 15}},
    {"Esc", {true, 0x1B, 1, 27, kNone}, PcKey{27, 1}},
    {"Ctrl-Break", {true, 0x03, 70, 0, kCtrl}, PcKey{0, 0, true}},
    {"u-umlaut as code page 437's 129", {true, 0xBA, 26, u'\u00FC', kNone}, PcKey{129, 26}},
    {"a pasted pound sign with no key", {true, 0, 0, u'\u00A3', kNone}, PcKey{156, 0}},
    {"pasted text takes the key of its character", {true, 0, 0, u'q', kNone}, PcKey{'q', 16}},
    {"a character code page 437 lacks", {true, 0, 0, u'\u0153', kNone}, std::nullopt},
};

TEST(KeyRecordTranslation, RecordsBecomeTheBiosKeys) {
    for (const Case& c : kCases) {
        const auto key = pcKeyOfRecord(c.record);
        EXPECT_EQ(key.has_value(), c.key.has_value()) << c.name;
        // Both sides must hold a key before they are dereferenced; a key on one side only has
        // already been reported by the check above.
        if (key && c.key) {
            EXPECT_TRUE(*key == *c.key) << c.name << ": got " << int(key->charCode) << "/" << int(key->scanCode)
                                        << (key->isBreak ? " break" : "");
        }
    }
}

}  // namespace
}  // namespace tallyvox::platform::windows
