#include "failures/shown_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tallyvox::failures {
namespace {

TEST(ShownText, EscapesEveryControlAndKeepsEveryCharacter) {
    const struct {
        std::string outside;
        std::string shown;
    } cases[] = {
        {"ANSWERS.TXT", "ANSWERS.TXT"},
        {"", ""},
        {"\x1b[31mRED\x1b[0m", "\\e[31mRED\\e[0m"},
        {"\x1b]0;title\x07", "\\e]0;title\\a"},
        {"\b\t\n\v\f\r", "\\b\\t\\n\\v\\f\\r"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x01\x1f\x7f", "\\x01\\x1F\\x7F"},
        {"back\\slash", "back\\\\slash"},
        {"\x9b" "2J", "\\x9B2J"},                       // a C1 control alone (CSI)
        {"\xc2\x9b" "2J", "\\xC2\\x9B2J"},              // the same written in UTF-8
        {"caf\xc3\xa9 \xc4\x9b \xe2\x82\xac \xf0\x9f\x93\x9e", "caf\xc3\xa9 \xc4\x9b \xe2\x82\xac \xf0\x9f\x93\x9e"},
        {"\xc3", "\\xC3"},                              // a character cut short
        {"\xc0\xaf", "\\xC0\\xAF"},                     // an overlong slash
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},            // a surrogate
        {"\x82" "CLAIR", "\\x82CLAIR"},                 // a code page 437 letter
    };
    for (const auto& one : cases) EXPECT_EQ(shownText(one.outside), one.shown) << one.shown;
}

}  // namespace
}  // namespace tallyvox::failures
