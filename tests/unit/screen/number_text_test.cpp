/*
 * Pins down the text that numberText makes of a float and countText of a 64-bit count: a blank or
 * a minus sign, the digits, then one blank. Tables hold the edge values, and loops with a stride
 * sample the range below ten million, where both functions must agree. Values that are not finite
 * must throw instead.
 */
#include "screen/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "failures/fatal_error.hpp"

namespace tallyvox::screen {
namespace {

TEST(NumberText, SignPositionDigitsAndTrailingBlank) {
    struct Case {
        float value;
        const char* text;
    };
    // At most seven digits are kept. A whole part of eight digits takes the E form, and so does a
    // fraction whose digits need more than seven places: .1234567 stays plain, while 0.01234567
    // would need eight and becomes 1.234567E-02. No zero stands before the point.
    const Case cases[] = {
        {0.0f, " 0 "},
        {-0.0f, " 0 "},
        {5.0f, " 5 "},
        {-3.0f, "-3 "},
        {23.0f, " 23 "},
        {1234567.0f, " 1234567 "},
        {9999999.0f, " 9999999 "},
        {1000000.0f, " 1000000 "},
        {10000000.0f, " 1E+07 "},
        {9999999.5f, " 1E+07 "},  // not a float: it is 10000000
        {12345678.0f, " 1.234568E+07 "},
        {12345670.0f, " 1.234567E+07 "},
        {16777216.0f, " 1.677722E+07 "},
        {0.5f, " .5 "},
        {-0.5f, "-.5 "},
        {-1.25f, "-1.25 "},
        {0.1f, " .1 "},
        {1.0f / 3.0f, " .3333333 "},
        {2.0f / 3.0f, " .6666667 "},  // rounding at the seventh digit
        {123456.75f, " 123456.8 "},
        {199999.95f, " 200000 "},  // the carry runs through every digit
        {0.9999999f, " .9999999 "},
        {0.99999997f, " .9999999 "},  // the float just below 1 keeps its seven nines
        {0.0000001f, " .0000001 "},
        {0.1234567f, " .1234567 "},
        {0.01234567f, " 1.234567E-02 "},
        {0.00000001f, " 1E-08 "},
        {1e20f, " 1E+20 "},
        {-1e-20f, "-1E-20 "},
        {1e38f, " 1E+38 "},
        {std::numeric_limits<float>::max(), " 3.402823E+38 "},
        {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
}

TEST(NumberText, EveryWholeCountUpToTenMillionIsPlainDigits) {
    // Whole numbers below 16777216 fit a float exactly, so the cast loses nothing. The last count
    // the stride reaches is 9992946, which is why 9999999 has its own check after the loop.
    for (int count = 0; count <= 9'999'999; count += 9'973) {
        std::string expected(1, ' ');
        expected.append(std::to_string(count)).append(1, ' ');
        EXPECT_EQ(numberText(float(count)), expected);
    }
    EXPECT_EQ(numberText(9'999'999.0f), " 9999999 ");
}

TEST(CountText, BelowTenMillionTheNumberRulesAboveThemEveryDigit) {
    struct Case {
        std::uint64_t count;
        const char* text;
    };
    const Case cases[] = {
        {0, " 0 "},
        {5, " 5 "},
        {1'234'567, " 1234567 "},
        {9'999'999, " 9999999 "},
        {10'000'000, " 10000000 "},      // the number rules: 1E+07
        {12'345'678, " 12345678 "},      // the number rules: 1.234568E+07
        {16'777'216, " 16777216 "},      // the last count a float holds exactly
        {16'777'217, " 16777217 "},      // a float stays at 16777216
        {123'456'789'012, " 123456789012 "},
        {std::numeric_limits<std::uint64_t>::max(), " 18446744073709551615 "},
    };
    for (const auto& c : cases) EXPECT_EQ(countText(c.count), c.text) << "count " << c.count;
    // Steps of 99991 give 101 counts, from 0 to 9999100, all below the point where the two
    // functions part.
    for (std::uint64_t count = 0; count < 10'000'000; count += 99'991)
        EXPECT_EQ(countText(count), numberText(float(count))) << "count " << count;
}

TEST(NumberText, ANonFiniteValueIsAnOverflow) {
    for (const float value : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN()}) {
        try {
            // The result is dropped, as only the throw counts; ADD_FAILURE records a miss and the
            // loop goes on with the next value.
            numberText(value);
            ADD_FAILURE() << value;
        } catch (const failures::FatalError& error) {
            EXPECT_EQ(error.id(), failures::message::kOverflow);
        }
    }
}

}  // namespace
}  // namespace tallyvox::screen
