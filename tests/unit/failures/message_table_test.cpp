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
    };
    for (const auto& c : cases) EXPECT_EQ(failures::lookupMessage(c.id), c.text) << "id " << std::hex << c.id;
}

}  // namespace
}  // namespace tallyvox::failures
