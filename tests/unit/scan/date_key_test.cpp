#include "scan/date_key.hpp"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>

#include "platform/ascii_text.hpp"

namespace tallyvox::scan {
namespace {

using platform::upperCased;

TEST(DateKey, PiecesAreTakenByPositionYearFirst) {
    struct Case {
        const char* date;
        const char* key;
    };
    const Case cases[] = {
        {"08-01-90", "900801"}, {"12-31-89", "891231"}, {"08-15-90 14:32", "900815"},
        {"08-01", "0801"},      {"08-01-9", "90801"},   {"8-1-90", "8--9"},
        {"", ""},               {"0", "0"},             {"08/01/1990", "190801"},
        {"JOHN", "JON"},
    };
    for (const auto& c : cases) EXPECT_EQ(makeDateKey(c.date), c.key) << c.date;
}

TEST(DateKey, KeysCompareByUnsignedBytesAndAPrefixIsTheLesser) {
    struct Case {
        const char* key;
        const char* scanKey;
        bool onOrAfter;
    };
    const Case cases[] = {
        {"900801", "900801", true},  {"891231", "900801", false}, {"910102", "900801", true},
        {"000102", "900801", true},  {"0801", "900801", false},   {"", "900801", false},
        {"", "", true},              {"9008", "900801", false},   {"90080", "9008", true},
        {"JOHN", "900801", true},    {"\x80", "900801", true},    {"8--9", "8--9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyIsOnOrAfter(c.key, c.scanKey), c.onOrAfter) << c.key << " vs " << c.scanKey;
}

// An entry date and a scan-from date as texts, through the keys the scan makes of them.
struct Selection {
    const char* date;
    const char* scanFrom;
    bool selected;
};

void expectSelections(std::span<const Selection> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(keyIsOnOrAfter(makeDateKey(c.date), makeDateKey(c.scanFrom)), c.selected)
            << c.date << " from " << c.scanFrom;
}

TEST(DateKey, TwoDigitYearsOnBothSidesCompareWithTheirCentury) {
    const Selection cases[] = {
        // Across the century, both ways.
        {"01-02-00", "08-01-90", true},
        {"12-24-26", "08-01-90", true},
        {"08-01-90", "01-01-00", false},
        {"12-31-99", "01-01-00", false},
        {"01-01-00", "12-31-99", true},
        {"12-31-99", "12-24-26", false},
        {"12-31-68", "01-01-69", true},  // 2068 is the last year of the 2000s
        {"01-01-69", "12-31-68", false},  // 1969 the first of the 1900s
        {"08-15-90 14:32", "01-01-00", false},
        // Within one century, as texts.
        {"12-31-89", "08-01-90", false},
        {"01-02-91", "08-01-90", true},
        {"08-01-90", "08-01-90", true},
        {"01-01-00", "01-01-00", true},
        {"12-31-99", "01-01-99", true},
        {"01-01-26", "12-24-26", false},
        {"02-01-26", "01-31-26", true},
    };
    expectSelections(cases);
}

TEST(DateKey, WithoutATwoDigitYearOnEitherSideTheKeysCompareAsTexts) {
    const Selection cases[] = {
        {"", "01-01-00", false},        {"", "08-01-90", false},
        {"08-01", "08-01-90", false},   {"08-01", "01-01-00", true},   // key 0801: its 08 is no year
        {"JOHN", "12-31-99", true},     {"JOHN", "01-01-00", true},    // a letter is above every digit
        {"8-1-90", "01-01-00", true},   {"8-1-90", "12-31-99", false},  // key 8--9
        {"01-02-00", "8-1-90", false},  {"12-31-99", "8-1-90", true},
        {"08-01-9", "01-01-00", true},  {"01-01-00", "08-01-9", false},  // a one-digit year
        {"08-01-9X", "01-01-00", true}, {"01-01-00", "08-01-9X", false},
        {"01-01-00", "", true},         {"12-31-99", "JOHN", false},
    };
    expectSelections(cases);
}

TEST(OutputMode, TheWholeUpperCasedTextDecides) {
    struct Case {
        const char* typed;
        OutputMode mode;
    };
    const Case cases[] = {
        {"p", OutputMode::Print},    {"P", OutputMode::Print},   {"b", OutputMode::Both},
        {"B", OutputMode::Both},     {"v", OutputMode::View},    {"V", OutputMode::View},
        {"Print", OutputMode::View}, {"Both", OutputMode::View}, {"x", OutputMode::View},
        {"PB", OutputMode::View},
    };
    for (const auto& c : cases) EXPECT_EQ(outputModeOf(upperCased(c.typed)), c.mode) << c.typed;
}

TEST(UpperCase, OnlyLettersAToZChange) {
    EXPECT_EQ(upperCased("answers.txt"), "ANSWERS.TXT");
    EXPECT_EQ(upperCased("a-z_{}\x82\xe1"), "A-Z_{}\x82\xe1");
}

}  // namespace
}  // namespace tallyvox::scan

namespace tallyvox::scan {
namespace {

// The test made once for a scan key decides as the keys do, for every kind of
// text: short ones, digits and not, bytes above 127, byte 0, and scan keys
// of every length a date text makes.
TEST(ScanFromKey, AdmitsWhatTheKeysSayForAnyText) {
    std::mt19937 random(1993);
    const std::string alphabet = std::string("0123456789-/ :9", 15) + std::string("\0\x7f\x80\xff", 4) + "AZ";
    const auto text = [&](std::size_t longest) {
        std::string made(random() % (longest + 1), ' ');
        for (char& c : made) c = alphabet[random() % alphabet.size()];
        return made;
    };
    for (int round = 0; round < 200; ++round) {
        std::string scanKey = makeDateKey(text(round % 10 == 0 ? 4 : 10));
        if (round % 3 == 0) scanKey = makeDateKey(round % 2 ? "08-15-90" : "08-15-91");  // keys equal to an entry's
        const ScanFromKey scanFrom(scanKey);
        for (int entry = 0; entry < 200; ++entry) {
            std::string date = text(16);
            if (entry % 4 == 0 && scanKey.size() == 6) {  // the scan date itself, now and then one byte off it
                date = scanKey.substr(2, 2) + "-" + scanKey.substr(4, 2) + "-" + scanKey.substr(0, 2) + text(8);
                if (entry % 8 == 0) date[random() % 8] += random() % 2 ? 1 : -1;
            }
            if (entry % 4 == 1) date = round % 2 ? "08-15-90 (14:22)" : "08-15-90";
            ASSERT_EQ(scanFrom.admits(date), keyIsOnOrAfter(makeDateKey(date), scanKey))
                << "[" << date << "] from key [" << scanKey << "]";
        }
    }
}

}  // namespace
}  // namespace tallyvox::scan
