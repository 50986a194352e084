#include "scan/date_key.hpp"

#include <gtest/gtest.h>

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
        {"000102", "900801", false}, {"0801", "900801", false},   {"", "900801", false},
        {"", "", true},              {"9008", "900801", false},   {"90080", "9008", true},
        {"JOHN", "900801", true},    {"\x80", "900801", true},    {"8--9", "8--9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyIsOnOrAfter(c.key, c.scanKey), c.onOrAfter) << c.key << " vs " << c.scanKey;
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
