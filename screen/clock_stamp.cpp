/*
 * Builds the time and date texts from one clock reading by integer arithmetic: the time passes
 * through a single count of seconds since midnight, so a rounding carry needs no case of its own,
 * and both texts are joined from zero-padded numbers.
 */
#include "screen/clock_stamp.hpp"

namespace tallyvox::screen {
namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 60 * kSecondsPerMinute;
constexpr int kSecondsPerDay = 24 * kSecondsPerHour;
constexpr int kHalfSecondHundredths = 50;

// Appends the number as exactly `digits` decimal digits, leading zeros included.
void appendDigits(std::string& text, int value, int digits) {
    std::string piece(std::size_t(digits), '0');
    // Fills from the right and stops at value 0, so 7 in two digits gives 07; digits beyond the
    // width are dropped.
    for (int place = digits - 1; place >= 0 && value > 0; --place, value /= 10)
        piece[std::size_t(place)] = char('0' + value % 10);
    text += piece;
}

}  // namespace

std::string timeText(const platform::LocalTime& reading) {
    int secondOfDay = reading.hour * kSecondsPerHour + reading.minute * kSecondsPerMinute + reading.second;
    if (reading.hundredths >= kHalfSecondHundredths) ++secondOfDay;
    // Rounding up second 86399 gives 86400, which must become 0 or the hour would read 24.
    secondOfDay %= kSecondsPerDay;

    std::string text;
    text.reserve(kTimeTextLength);
    appendDigits(text, secondOfDay / kSecondsPerHour, 2);
    text += ':';
    appendDigits(text, secondOfDay % kSecondsPerHour / kSecondsPerMinute, 2);
    text += ':';
    appendDigits(text, secondOfDay % kSecondsPerMinute, 2);
    return text;
}

std::string dateText(const platform::LocalTime& reading) {
    std::string text;
    text.reserve(kDateTextLength);
    appendDigits(text, reading.month, 2);
    text += '-';
    appendDigits(text, reading.day, 2);
    text += '-';
    appendDigits(text, reading.year, 4);
    return text;
}

}  // namespace tallyvox::screen
