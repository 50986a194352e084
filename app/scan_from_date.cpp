/*
 * Checks a date by its shape first and by the calendar second, and hands back either MM-DD-YY text
 * or a reason, never both. The length picks which of two shapes is tried; digits and separators
 * are then tested at fixed positions before any number is read from them. Both shapes end in the
 * same month and day check, which needs the full year for 29 February. The helpers test no bounds
 * themselves, so that order has to stay.
 */
#include "app/scan_from_date.hpp"

namespace tallyvox::app {
namespace {

// The two-digit years run over one century, as the date keys of the scan read them.
constexpr int kFirstFourDigitYear = 1969;
constexpr int kLastFourDigitYear = 2068;
constexpr int kFirstTwoDigitYearOfThe1900s = 69;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (!isDigit(text[i])) return false;
    return true;
}

int numberAt(std::string_view text, std::size_t from, std::size_t count) {
    int number = 0;
    for (std::size_t i = from; i < from + count; ++i) number = number * 10 + (text[i] - '0');
    return number;
}

// A mark or a blank of ASCII: neither a digit nor a letter.
bool isSeparator(char c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // The range test comes first so that control characters and bytes beyond ASCII are refused,
    // whether char is signed or not.
    return c >= ' ' && c <= '~' && !isDigit(c) && !letter;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

int daysIn(int month, int year) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, or the index leaves the table.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::string twoDigits(int number) { return {char('0' + number / 10), char('0' + number % 10)}; }

// Why the month and day are no date of that year; empty when they are one.
std::string calendarProblem(int year, int month, int day) {
    if (month < 1 || month > 12) return "the month " + twoDigits(month) + " is not 01 to 12";
    // Runs only after the month test, since daysIn and kMonthNames both index by month - 1.
    if (day < 1 || day > daysIn(month, year))
        return std::string(kMonthNames[month - 1]) + " " + std::to_string(year) + " has no day " + twoDigits(day);
    return {};
}

constexpr std::string_view kExpected = "expected MM-DD-YY or YYYY-MM-DD";

}  // namespace

CheckedDate checkScanFromDate(std::string_view date) {
    if (date.size() == 8 && digitsAt(date, 0, 2) && isSeparator(date[2]) && digitsAt(date, 3, 2) &&
        isSeparator(date[5]) && digitsAt(date, 6, 2)) {
        const int twoDigitYear = numberAt(date, 6, 2);
        // 69 becomes 1969 and 68 becomes 2068; so 02-29-00 passes, as 2000 is a leap year, while
        // 02-29-90 is refused.
        const int year = twoDigitYear + (twoDigitYear >= kFirstTwoDigitYearOfThe1900s ? 1900 : 2000);
        const int month = numberAt(date, 0, 2);
        if (std::string problem = calendarProblem(year, month, numberAt(date, 3, 2)); !problem.empty()) {
            // A month past 12 is most often a year written first (90-08-01).
            if (month > 12) problem.append(" (").append(kExpected).append(")");
            return {{}, problem};
        }
        return {std::string(date), {}};
    }
    if (date.size() == 10 && digitsAt(date, 0, 4) && date[4] == '-' && digitsAt(date, 5, 2) && date[7] == '-' &&
        digitsAt(date, 8, 2)) {
        const int year = numberAt(date, 0, 4);
        // Within these hundred years the last two digits name one year only, so dropping the
        // century below loses nothing.
        if (year < kFirstFourDigitYear || year > kLastFourDigitYear)
            return {{}, "the year " + std::string(date.substr(0, 4)) + " is outside 1969 to 2068"};
        if (std::string problem = calendarProblem(year, numberAt(date, 5, 2), numberAt(date, 8, 2)); !problem.empty())
            return {{}, problem};
        std::string text;
        text.append(date.substr(5, 2)).append("-").append(date.substr(8, 2)).append("-").append(date.substr(2, 2));
        return {text, {}};
    }
    // Any other length or shape ends here, an empty text included.
    return {{}, std::string(kExpected)};
}

}  // namespace tallyvox::app
