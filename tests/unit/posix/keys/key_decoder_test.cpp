#include "platform/posix/keys/key_decoder.hpp"

#include "platform/posix/keys/pc_key_codes.hpp"

#include <gtest/gtest.h>

#include "support/table_cases.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tallyvox::platform::posix {
namespace {

std::string describe(const std::deque<PcKey>& keys) {
    std::string text;
    for (const PcKey& key : keys) {
        text += '(';
        text += std::to_string(key.charCode);
        text += ',';
        text += std::to_string(key.scanCode);
        text += ')';
    }
    return text.empty() ? "nothing" : text;
}

// The bytes in two reads, split before bytes[split], then the lone-Esc wait.
std::deque<PcKey> feedInTwoReads(KeyDecoder& decoder, std::string_view bytes, std::size_t split) {
    std::deque<PcKey> keys;
    decoder.feed(bytes.substr(0, split), keys);
    decoder.feed(bytes.substr(split), keys);
    decoder.timeOut(keys);
    return keys;
}

// All the bytes at once, then the lone-Esc wait.
std::deque<PcKey> decodeAll(std::string_view bytes, KeyFamily family = KeyFamily::Xterm) {
    KeyDecoder decoder(family);
    std::deque<PcKey> keys;
    decoder.feed(bytes, keys);
    decoder.timeOut(keys);
    return keys;
}

constexpr std::uint8_t G = 224;  // a grey key's character code

struct SequenceCase {
    const char* terminal;
    std::string_view bytes;
    PcKey key;
};

// One line per sequence: the terminal that sends it, its bytes, the PC key.
const SequenceCase kSequences[] = {
    {"xterm", "\x1b[A", {G, 72}},            {"xterm", "\x1b[B", {G, 80}},
    {"xterm", "\x1b[D", {G, 75}},            {"xterm", "\x1b[C", {G, 77}},
    {"xterm app", "\x1bOA", {G, 72}},        {"xterm app", "\x1bOB", {G, 80}},
    {"xterm app", "\x1bOD", {G, 75}},        {"xterm app", "\x1bOC", {G, 77}},
    {"xterm", "\x1b[H", {G, 71}},            {"xterm", "\x1b[F", {G, 79}},
    {"xterm app", "\x1bOH", {G, 71}},        {"xterm app", "\x1bOF", {G, 79}},
    {"linux/tmux", "\x1b[1~", {G, 71}},      {"linux/tmux", "\x1b[4~", {G, 79}},
    {"rxvt", "\x1b[7~", {G, 71}},            {"rxvt", "\x1b[8~", {G, 79}},
    {"all", "\x1b[5~", {G, 73}},             {"all", "\x1b[6~", {G, 81}},
    {"all", "\x1b[2~", {G, 82}},             {"all", "\x1b[3~", {G, 83}},
    {"xterm/vte", "\x1bOP", {0, 59}},        {"xterm/vte", "\x1bOQ", {0, 60}},
    {"xterm/vte", "\x1bOR", {0, 61}},        {"xterm/vte", "\x1bOS", {0, 62}},
    {"rxvt", "\x1b[11~", {0, 59}},           {"rxvt", "\x1b[12~", {0, 60}},
    {"rxvt", "\x1b[13~", {0, 61}},           {"rxvt", "\x1b[14~", {0, 62}},
    {"linux", "\x1b[[A", {0, 59}},           {"linux", "\x1b[[B", {0, 60}},
    {"linux", "\x1b[[C", {0, 61}},           {"linux", "\x1b[[D", {0, 62}},
    {"linux", "\x1b[[E", {0, 63}},           {"all", "\x1b[15~", {0, 63}},
    {"all", "\x1b[17~", {0, 64}},            {"all", "\x1b[18~", {0, 65}},
    {"all", "\x1b[19~", {0, 66}},            {"all", "\x1b[20~", {0, 67}},
    {"all", "\x1b[21~", {0, 68}},            {"all", "\x1b[23~", {0, 133}},
    {"all", "\x1b[24~", {0, 134}},
    // Shift, Ctrl, Alt with the function keys, xterm style (m = 2 Shift, 3 Alt, 5 Ctrl).
    {"xterm", "\x1b[1;2P", {0, 84}},         {"xterm", "\x1b[1;2S", {0, 87}},
    {"xterm", "\x1b[15;2~", {0, 88}},        {"xterm", "\x1b[21;2~", {0, 93}},
    {"xterm", "\x1b[1;5P", {0, 94}},         {"xterm", "\x1b[21;5~", {0, 103}},
    {"xterm", "\x1b[1;3P", {0, 104}},        {"xterm", "\x1b[21;3~", {0, 113}},
    {"xterm", "\x1b[23;2~", {0, 135}},       {"xterm", "\x1b[24;2~", {0, 136}},
    {"xterm", "\x1b[23;5~", {0, 137}},       {"xterm", "\x1b[24;5~", {0, 138}},
    {"xterm", "\x1b[23;3~", {0, 139}},       {"xterm", "\x1b[24;3~", {0, 140}},
    {"xterm", "\x1b[1;7P", {0, 104}},        // Ctrl-Alt: Alt wins, as on the PC
    {"xterm meta", "\x1b[1;9P", {0, 104}},   // Meta counts as Alt
    {"konsole old", "\x1bO2P", {0, 84}},     {"konsole old", "\x1bO5Q", {0, 95}},
    {"xterm", "\x1b[25~", {0, 84}},          {"xterm", "\x1b[34~", {0, 91}},
    {"linux", "\x1b[25~", {0, 86}},          {"linux", "\x1b[34~", {0, 93}},
    {"linux", "\x1b[23~", {0, 133}},         // Shift-F1 on the console: the same bytes as F11
    // Ctrl with the cursor keys.
    {"xterm", "\x1b[1;5D", {G, 115}},        {"xterm", "\x1b[1;5C", {G, 116}},
    {"xterm", "\x1b[1;5F", {G, 117}},        {"xterm", "\x1b[6;5~", {G, 118}},
    {"xterm", "\x1b[1;5H", {G, 119}},        {"xterm", "\x1b[5;5~", {G, 132}},
    {"xterm", "\x1b[1;5A", {G, 141}},        {"xterm", "\x1b[1;5B", {G, 145}},
    {"xterm", "\x1b[1;2A", {G, 72}},         // Shift-Up is Up on the PC
    {"xterm", "\x1b[1;3A", {0, 152}},        // Alt-Up: character code 0
    {"rxvt", "\x1bOd", {G, 115}},            {"rxvt", "\x1bOc", {G, 116}},
    {"rxvt", "\x1b[8^", {G, 117}},           {"rxvt", "\x1b[6^", {G, 118}},
    {"rxvt", "\x1b[7^", {G, 119}},           {"rxvt", "\x1b[5^", {G, 132}},
    {"rxvt", "\x1b[a", {G, 72}},             {"rxvt", "\x1b[11^", {0, 94}},
    {"rxvt", "\x1b[23$", {0, 135}},          {"rxvt", "\x1b[24^", {0, 138}},
    {"rxvt", "\x1b\x1b[11~", {0, 104}},      {"rxvt", "\x1b\x1b[A", {0, 152}},
    {"rxvt", "\x1b[11@", {0, 94}},           // Ctrl-Shift: Ctrl wins
    // Shift-Tab, Alt with letters and digits, Esc prefix style.
    {"all", "\x1b[Z", {0, 15}},              {"all", "\x1bq", {0, 16}},
    {"all", "\x1bp", {0, 25}},               {"all", "\x1b" "a", {0, 30}},
    {"all", "\x1bl", {0, 38}},               {"all", "\x1bz", {0, 44}},
    {"all", "\x1bm", {0, 50}},               {"all", "\x1bQ", {0, 16}},
    {"all", "\x1b" "1", {0, 120}},           {"all", "\x1b" "9", {0, 128}},
    {"all", "\x1b" "0", {0, 129}},           {"all", "\x1b-", {0, 130}},
    {"all", "\x1b=", {0, 131}},
    // Plain bytes.
    {"all", "\r", {13, 28}},                 {"all", "\x7f", {8, 14}},
    {"all", "\x08", {8, 35}},                {"all", "\t", {9, 15}},
    {"all", "\x03", {3, 46}},                {"all", "\x01", {1, 30}},
    {"all", "\x1b", {27, 1}},                {"all", "A", {'A', 30}},
    {"all", " ", {' ', 57}},                 {"all", std::string_view("\0", 1), {0, 3}},
    // The line entry's control keys: Ctrl-J, Ctrl-R, Ctrl-T, Ctrl-backslash, Ctrl-], Ctrl-^, Ctrl-_.
    {"all", "\n", {10, 36}},                {"all", "\x12", {18, 19}},
    {"all", "\x14", {20, 20}},              {"all", "\x1c", {28, 43}},
    {"all", "\x1d", {29, 27}},              {"all", "\x1e", {30, 7}},
    {"all", "\x1f", {31, 12}},              {"all", "\xe2\x8c\x82", {127, 14}},  // the house glyph: code 127
    // UTF-8 typed characters as their code page 437 codes.
    {"all", "\xc3\xa9", {0x82, 0}},          {"all", "\xc3\x9f", {0xE1, 0}},
    {"all", "\xe2\x96\x92", {0xB1, 0}},      {"all", "\xc2\xa3", {0x9C, 0}},
    // The keypad in application mode.
    {"xterm app", "\x1bOM", {13, 28}},       {"xterm app", "\x1bOq", {'1', 2}},
    // st outside keypad-transmit mode: the editing keys as screen commands.
    {"st", "\x1b[4h", {G, 82}},              {"st", "\x1b[P", {G, 83}},
    {"st", "\x1b[4l", {G, 82}},              {"st", "\x1b[L", {G, 146}},    // Shift-Ins, Ctrl-Ins
    {"st", "\x1b[2K", {G, 83}},              {"st", "\x1b[M", {G, 147}},    // Shift-Del, Ctrl-Del
    {"st", "\x1b[J", {G, 117}},              {"st", "\x1b[K", {G, 79}},     // Ctrl-End, Shift-End
    {"st", "\x1b[2J", {G, 71}},                                            // Shift-Home
    {"st", "\x1b\x1b[P", {0, 163}},          // Alt-Del
    // st in keypad-transmit mode.
    {"st", "\x1b[2~", {G, 82}},              {"st", "\x1b[3~", {G, 83}},
    {"st", "\x1b[3;5~", {G, 147}},           {"st", "\x1b[1~", {G, 71}},
    // PuTTY with the cursor keys in application mode: Ctrl swaps the two forms of an arrow.
    {"putty", "\x1bOD", {G, 75}},            {"putty", "\x1bOC", {G, 77}},
    {"putty", "\x1bOA", {G, 72}},            {"putty", "\x1bOB", {G, 80}},
    {"putty", "\x1b[D", {G, 115}},           {"putty", "\x1b[C", {G, 116}},   // Ctrl-Left, Ctrl-Right
    {"putty", "\x1b[A", {G, 141}},           {"putty", "\x1b[B", {G, 145}},   // Ctrl-Up, Ctrl-Down
    {"putty", "\x1b[11~", {0, 59}},          {"putty", "\x1b[1~", {G, 71}},
    // Any other terminal: both forms of an arrow are the arrow.
    {"xterm", "\x1bOD", {G, 75}},            {"xterm", "\x1b[D", {G, 75}},
};

TEST(KeyDecoder, DecodesEachSequenceOfTheTable) {
    for (const SequenceCase& c : kSequences) {
        const auto keys = decodeAll(c.bytes, keyFamilyForTerm(c.terminal));
        const std::deque<PcKey> expected{c.key};
        EXPECT_EQ(describe(keys), describe(expected)) << c.terminal << " " << testing::visibleBytes(c.bytes);
    }
}

TEST(KeyDecoder, ReadsTheShiftedFunctionKeysOfEachFamily) {
    struct FamilyCase {
        KeyFamily family;
        std::string_view bytes;
        std::uint8_t scanCode;
    };
    const FamilyCase cases[] = {
        {KeyFamily::Xterm, "\x1b[25~", 84}, {KeyFamily::Xterm, "\x1b[29~", 87},
        {KeyFamily::Rxvt, "\x1b[25~", 86},  {KeyFamily::Rxvt, "\x1b[34~", 93},
        {KeyFamily::Rxvt, "\x1b[23~", 133},
    };
    for (const FamilyCase& c : cases) {
        const auto keys = decodeAll(c.bytes, c.family);
        ASSERT_EQ(keys.size(), 1u) << testing::visibleBytes(c.bytes);
        EXPECT_EQ(keys[0].scanCode, c.scanCode) << testing::visibleBytes(c.bytes);
    }
}

TEST(KeyDecoder, DropsUnknownSequencesWholeAndNeverTypesThem) {
    // Each is followed by x, which must come through alone.
    const std::string_view unknown[] = {
        "\x1b[99~",        "\x1b[1;5E",    "\x1b[?1;2c",    "\x1b[200~",   "\x1b[27;5;13~",
        "\x1b[I",          "\x1b[1 q",     "\x1b[[Z",       "\x1bOz",      "\x1b[12;34;56;78R",
        "\x1b\x1b[99~",    "\x1b\t",       "\x1b\xc3\xa9",  "\xe2\x82\xac",  // the euro sign has no code
        "\xff",            "\x1b[11$",
        // Malformed UTF-8: overlong forms of Esc, "8" and "/", a surrogate, beyond U+10FFFF.
        "\xe0\x80\x9b",    "\xf0\x80\x80\xb8", "\xc0\xaf",     "\xed\xa0\x80", "\xf4\x90\x80\x80",
    };
    for (const std::string_view bytes : unknown) {
        if (bytes == "\x1b[11$") continue;  // rxvt Shift-F1 is a key; checked in the table above
        std::string followed(bytes);
        followed += 'x';
        const auto keys = decodeAll(followed);
        const std::deque<PcKey> expected{PcKey{'x', 45}};
        EXPECT_EQ(describe(keys), describe(expected)) << testing::visibleBytes(bytes);
    }
}

TEST(KeyDecoder, ReadsWhoTheTerminalIsItsColoursAndItsCursorsVisibility) {
    struct Case {
        std::string_view bytes;
        std::optional<int> cursorVisible;
        std::optional<ColourDepth> sgrReadBack;
        std::optional<SecondaryAttributes> secondary;
    };
    // Each between an a and a b, which must come through alone, however the reads split them.
    const Case cases[] = {
        {"\x1b[?25;1$y", 1, std::nullopt, std::nullopt},
        {"\x1b[?25;2$y", 2, std::nullopt, std::nullopt},
        {"\x1bP1$r0;48:2::1:2:3m\x1b\\", std::nullopt, ColourDepth::TrueColour, std::nullopt},  // xterm
        {"\x1bP1$r48:2:1:2:3m\x1b\\", std::nullopt, ColourDepth::TrueColour, std::nullopt},     // kitty
        {"\x1bP1$r0;48;5;16m\x1b\\", std::nullopt, ColourDepth::Palette256, std::nullopt},      // mlterm
        {"\x1bP1$r0m\x1b\\", std::nullopt, std::nullopt, std::nullopt},                        // the colour dropped
        {"\x1bP0$r\x1b\\", std::nullopt, std::nullopt, std::nullopt},                           // VTE, zutty
        {"\x1b[>41;379;0c", std::nullopt, std::nullopt, SecondaryAttributes{41, 379}},           // xterm
        {"\x1b[>0;136;0c", std::nullopt, std::nullopt, SecondaryAttributes{0, 136}},             // PuTTY
        {"\x1b[>64;0;0c", std::nullopt, std::nullopt, SecondaryAttributes{64, 0}},               // zutty
        {"\x1b[?64;1;9;15;21;22c", std::nullopt, std::nullopt, std::nullopt},                    // DA1: nothing
        {"\x1b[?25;1$y\x1bP1$r0;48;2;1;2;3m\x1b\\\x1b[>1;4000;26c", 1, ColourDepth::TrueColour,
         SecondaryAttributes{1, 4000}},
    };
    testing::forEachCase(
        cases, [](std::ostream& input, const Case& c) { input << "a" << testing::visibleBytes(c.bytes) << "b"; },
        [](const Case& c) {
            std::string bytes(1, 'a');
            bytes += c.bytes;
            bytes += 'b';
            for (std::size_t split = 1; split < bytes.size(); ++split) {
                KeyDecoder decoder;
                const std::deque<PcKey> keys = feedInTwoReads(decoder, bytes, split);
                EXPECT_EQ(describe(keys), describe({PcKey{'a', 30}, PcKey{'b', 48}})) << "read split at " << split;
                EXPECT_EQ(decoder.answers().cursorVisible, c.cursorVisible) << "read split at " << split;
                EXPECT_EQ(decoder.answers().sgrReadBack, c.sgrReadBack) << "read split at " << split;
                EXPECT_EQ(decoder.answers().secondary, c.secondary) << "read split at " << split;
            }
        });
}

TEST(KeyDecoder, TellsWhenWhatWaitsCouldBeginAnAnswer) {
    struct Case {
        std::string_view bytes;
        bool couldBe;
    };
    const Case cases[] = {{"\x1b", true}, {"\x1b[", true}, {"\x1b[?25", true}, {"\x1bP1$r", true},
                          {"\x1b[0n", false}, {"a", false}, {"\x1bO", false}, {"\xc3", false}};
    for (const Case& c : cases) {
        KeyDecoder decoder;
        std::deque<PcKey> keys;
        decoder.feed(c.bytes, keys);
        EXPECT_EQ(decoder.waitsOnPossibleAnswer(), c.couldBe) << testing::visibleBytes(c.bytes);
    }
}

// Whether the bytes that wait, and the bytes a later read brings, could still
// be an answer: an Esc typed and then "[A" or a letter cannot, a DSR or DA2
// answer split after its Esc can.
TEST(KeyDecoder, TellsWhetherTheNextBytesCouldGoOnWithAnAnswer) {
    struct Case {
        std::string_view waiting, next;
        bool couldGoOn;
    };
    const Case cases[] = {{"\x1b", "[0n", true},  {"\x1b", "[>0;136;0c", true}, {"\x1b", "[?25;1$y", true},
                          {"\x1b", "P1$r2 q", true}, {"\x1b", "[", true},           {"\x1b[", "0n", true},
                          {"\x1b", "[A", false},   {"\x1b", "a", false},          {"\x1b", "OP", false},
                          {"\x1b[", "A", false},   {"\x1b", "\x1b", false},        {"a", "[0n", false}};
    for (const Case& c : cases) {
        KeyDecoder decoder;
        std::deque<PcKey> keys;
        decoder.feed(c.waiting, keys);
        const auto* next = reinterpret_cast<const std::uint8_t*>(c.next.data());
        EXPECT_EQ(decoder.answerCouldGoOnWith({next, c.next.size()}), c.couldGoOn)
            << testing::visibleBytes(c.waiting) << " then " << testing::visibleBytes(c.next);
    }
}

TEST(KeyDecoder, KeepsTheTerminalsAnswersOutOfTheKeys) {
    struct AnswerCase {
        std::string_view bytes;
        std::optional<int> cursorStyle;
        bool statusReported;
        std::optional<int> synchronizedOutput = std::nullopt;
    };
    // Each between an a and a b, which must come through alone.
    const AnswerCase cases[] = {
        {"\x1bP1$r2 q\x1b\\", 2, false},   // a steady block
        {"\x1bP1$r6 q\x1b\\", 6, false},   // a steady bar
        {"\x1bP0$r4 q\x1b\\", 4, false},   // the other valid mark some terminals send
        {"\x1bP0$r\x1b\\", std::nullopt, false},  // no such setting
        {"\x1bP1$r9 q\x1b\\", std::nullopt, false},  // no style of DECSCUSR
        {"\x1b[0n", std::nullopt, true},
        {"\x1b[?2026;2$y", std::nullopt, false, 2},  // DECRQM: synchronized output known
        {"\x1b[?2026;0$y", std::nullopt, false, 0},  // not known
        {"\x1b[?25;1$y", std::nullopt, false},       // another mode
        {"\x1bP1$r2 q\x1b\\\x1b[?2026;1$y\x1b[0n", 2, true, 1},
        {"\x1bP1$r1 q\x1b\\\x1b[0n", 1, true},
    };
    for (const AnswerCase& c : cases) {
        std::string bytes(1, 'a');
        bytes += c.bytes;
        bytes += 'b';
        for (std::size_t split = 1; split < bytes.size(); ++split) {
            KeyDecoder decoder;
            const std::deque<PcKey> keys = feedInTwoReads(decoder, bytes, split);
            EXPECT_EQ(describe(keys), describe({PcKey{'a', 30}, PcKey{'b', 48}})) << testing::visibleBytes(bytes) << " at " << split;
            EXPECT_EQ(decoder.answers().cursorStyle, c.cursorStyle) << testing::visibleBytes(bytes);
            EXPECT_EQ(decoder.answers().statusReports, c.statusReported ? 1 : 0) << testing::visibleBytes(bytes);
            EXPECT_EQ(decoder.answers().synchronizedOutput, c.synchronizedOutput) << testing::visibleBytes(bytes);
        }
    }
    // An answer longer than any the program asks for reads alike however it is split.
    const std::string tooLong = "\x1bP1$r" + std::string(40, 'a') + " q\x1b\\x";
    KeyDecoder decoder;
    std::deque<PcKey> keys;
    for (const char byte : tooLong) decoder.feed(std::string_view(&byte, 1), keys);
    decoder.timeOut(keys);
    EXPECT_EQ(describe(keys), describe(decodeAll(tooLong)));
    // Alt-P typed, alone or before other keys, is still Alt-P.
    EXPECT_EQ(describe(decodeAll("\x1bP")), describe({PcKey{0, 25}}));
    EXPECT_EQ(describe(decodeAll("\x1bPx")), describe({PcKey{0, 25}, PcKey{'x', 45}}));
    EXPECT_EQ(describe(decodeAll("\x1bP1x")), describe({PcKey{0, 25}, PcKey{'1', 2}, PcKey{'x', 45}}));
}

TEST(KeyDecoder, KeepsASequenceSplitAcrossReads) {
    const std::string_view sequences[] = {"\x1b[1;5D", "\x1b[24;3~", "\x1bOP", "\x1b[[C", "\xe2\x96\x92", "\x1b\x1b[A"};
    for (const std::string_view bytes : sequences) {
        const auto whole = decodeAll(bytes);
        for (std::size_t split = 1; split < bytes.size(); ++split) {
            KeyDecoder decoder;
            std::deque<PcKey> keys;
            decoder.feed(bytes.substr(0, split), keys);
            EXPECT_TRUE(keys.empty()) << testing::visibleBytes(bytes) << " split at " << split;
            EXPECT_TRUE(decoder.waiting());
            decoder.feed(bytes.substr(split), keys);
            EXPECT_EQ(describe(keys), describe(whole)) << testing::visibleBytes(bytes) << " split at " << split;
            EXPECT_FALSE(decoder.waiting());
        }
    }
}

TEST(KeyDecoder, PassesOverASequenceTooLongForAnyKeyHoweverItIsSplit) {
    // Each is followed by x, which must come through alone, read whole or a byte at a time.
    const std::string longParameters(40, '5');
    const std::string sequences[] = {
        "\x1b[" + longParameters + "A", "\x1b[" + longParameters + ";" + longParameters + "~",
        "\x1bO" + longParameters + "P", "\x1b[" + longParameters + "$",
        "\x1bP1$r" + longParameters + " q\x1b\\",  // an answer too long for any the program asks for
    };
    const std::deque<PcKey> expected{PcKey{'x', 45}};
    for (const std::string& sequence : sequences) {
        const std::string bytes = sequence + "x";
        EXPECT_EQ(describe(decodeAll(bytes)), describe(expected)) << testing::visibleBytes(bytes) << " whole";
        KeyDecoder decoder;
        std::deque<PcKey> keys;
        for (const char byte : bytes) decoder.feed(std::string_view(&byte, 1), keys);
        decoder.timeOut(keys);
        EXPECT_EQ(describe(keys), describe(expected)) << testing::visibleBytes(bytes) << " byte by byte";
    }
    // The wait ends the passing over: what comes after it is read afresh.
    KeyDecoder decoder;
    std::deque<PcKey> keys;
    decoder.feed("\x1b[" + longParameters, keys);
    EXPECT_TRUE(decoder.waiting());
    decoder.timeOut(keys);
    EXPECT_FALSE(decoder.waiting());
    decoder.feed("5", keys);
    EXPECT_EQ(describe(keys), describe({PcKey{'5', 6}}));
}

TEST(KeyDecoder, TellsALoneEscByTheTimeout) {
    KeyDecoder decoder;
    std::deque<PcKey> keys;
    decoder.feed("\x1b", keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(decoder.waiting());
    decoder.timeOut(keys);
    EXPECT_EQ(describe(keys), describe({kEscKey}));
    EXPECT_FALSE(decoder.waiting());

    // Two Esc keys, an Esc then a letter after the wait, an unfinished CSI dropped at the wait.
    keys.clear();
    decoder.feed("\x1b\x1b", keys);
    decoder.timeOut(keys);
    EXPECT_EQ(describe(keys), describe({kEscKey, kEscKey}));
    keys.clear();
    decoder.feed("\x1b", keys);
    decoder.timeOut(keys);
    decoder.feed("a", keys);
    EXPECT_EQ(describe(keys), describe({kEscKey, PcKey{'a', 30}}));
    keys.clear();
    decoder.feed("\x1b[1;", keys);
    decoder.timeOut(keys);
    decoder.feed("5", keys);
    EXPECT_EQ(describe(keys), describe({PcKey{'5', 6}}));
}

TEST(KeyDecoder, KeepsTypedAheadKeysInOrder) {
    const auto keys = decodeAll("ab\x1b[A\r\x1bOP\xc3\xa9" "c\x7f");
    const std::deque<PcKey> expected{{'a', 30}, {'b', 48}, {G, 72}, {13, 28}, {0, 59}, {0x82, 0}, {'c', 46}, {8, 14}};
    EXPECT_EQ(describe(keys), describe(expected));
}

TEST(KeyDecoder, TakesTheTerminalsEraseCharacterAsBackspace) {
    KeyDecoder decoder(KeyFamily::Xterm, 8);
    std::deque<PcKey> keys;
    decoder.feed("\x08\x7f", keys);
    EXPECT_EQ(describe(keys), describe({kBackspaceKey, kBackspaceKey}));
}

TEST(KeyDecoder, PicksTheFamilyByTerm) {
    EXPECT_EQ(keyFamilyForTerm("rxvt-unicode-256color"), KeyFamily::Rxvt);
    EXPECT_EQ(keyFamilyForTerm("xterm-256color"), KeyFamily::Xterm);
    EXPECT_EQ(keyFamilyForTerm("linux"), KeyFamily::Rxvt);
    EXPECT_EQ(keyFamilyForTerm("linux-16color"), KeyFamily::Rxvt);
    EXPECT_EQ(keyFamilyForTerm("tmux-256color"), KeyFamily::Xterm);
}

}  // namespace
}  // namespace tallyvox::platform::posix
