#include "failures/message_table.hpp"

#include <gtest/gtest.h>

namespace tallyvox::failures {
namespace {

TEST(MessageTable, PlainNumbersAreLookedUpAsOrdinaryErrors) {
    struct Case {
        failures::MessageId id;
        std::optional<std::string_view> text;
    };
    const Case cases[] = {
        {53, "File not found"},           {0x1035, "File not found"},
        {62, "Input past end of file"},   {5, "Illegal function call"},
        {0x8000, "Redo from start"},      {0x800D, "*Break*"},
        {1, std::nullopt},                {100, std::nullopt},
        {0x8035, std::nullopt},  // a number of another group is not an ordinary error
        {76, "Path not found"},           {255, "Unprintable error"},
        {254, std::nullopt},              {0x9800, "Requires DOS 2.10 or later"},
        {0x9803, "DOS memory-arena error"}, {0x9A00, "R6000\r\n- stack overflow\r\n"},
        {0x9AFF, "\r\nrun-time error "},  {0x9A01, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(failures::lookupMessage(c.id), c.text) << "id " << std::hex << c.id;
}

}  // namespace
}  // namespace tallyvox::failures

namespace tallyvox::failures {
namespace {

// The statements this system does not have still have an entry each, with a plain text of ours.
TEST(MessageTable, EveryEntryOfAStatementThisSystemLacksHasAText) {
    for (const MessageId id : {3, 4, 19, 20, 39, 50, 56, 0x9006}) {
        const auto text = lookupMessage(id);
        ASSERT_TRUE(text) << std::hex << id;
        EXPECT_FALSE(text->empty());
        EXPECT_NE(*text, kUnprintableError);
    }
}

}  // namespace
}  // namespace tallyvox::failures
