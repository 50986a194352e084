#include "screen/clock_stamp.hpp"

#include <gtest/gtest.h>

namespace tallyvox::screen {
namespace {

std::string describe(const platform::LocalTime& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.hundredths);
    return text;
}

TEST(ClockStamp, TimeTextIsTakenToTheNearestSecondWithItsCarries) {
    struct Case {
        int hour, minute, second, hundredths;
        const char* time;
    };
    const Case cases[] = {
        {9, 5, 30, 0, "09:05:30"},
        {9, 5, 59, 49, "09:05:59"},   // below half a second: dropped
        {9, 5, 59, 50, "09:06:00"},   // half a second: the next second, carried into the minute
        {9, 5, 30, 99, "09:05:31"},
        {9, 59, 59, 50, "10:00:00"},  // carried into the hour
        {12, 59, 59, 75, "13:00:00"},
        {23, 59, 59, 50, "00:00:00"},  // hour 23 goes on to 00
        {23, 59, 59, 49, "23:59:59"},
        {0, 0, 0, 0, "00:00:00"},
        {0, 0, 0, 50, "00:00:01"},
        {14, 37, 8, 12, "14:37:08"},
    };
    for (const Case& c : cases) {
        const platform::LocalTime reading{1990, 8, 15, c.hour, c.minute, c.second, c.hundredths};
        EXPECT_EQ(timeText(reading), c.time) << describe(reading);
    }
}

TEST(ClockStamp, DateTextHasTheFourDigitYearAndIgnoresTheTime) {
    struct Case {
        platform::LocalTime reading;
        const char* date;
    };
    const Case cases[] = {
        {{1990, 1, 8, 9, 5, 30, 0}, "01-08-1990"},
        {{2005, 3, 3, 12, 0, 0, 0}, "03-03-2005"},      // the stamp then shows 05
        {{1991, 12, 25, 14, 37, 59, 62}, "12-25-1991"},
        {{1999, 12, 31, 23, 59, 59, 50}, "12-31-1999"},  // the time's carry does not reach the date
        {{2000, 2, 29, 0, 0, 0, 0}, "02-29-2000"},
    };
    for (const Case& c : cases) EXPECT_EQ(dateText(c.reading), c.date) << describe(c.reading);
}

}  // namespace
}  // namespace tallyvox::screen
