#include "app/scan_from_date.hpp"

namespace tallyvox::app {
namespace {

// The two-digit years run over one century, as the date keys of the scan read them.
constexpr int kFirstFourDigitYear = 1969;
constexpr int kLastFourDigitYear = 2068;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
        if (!isDigit(text[i])) return false;
    return true;
}

// A mark or a blank of ASCII: neither a digit nor a letter.
bool isSeparator(char c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return c >= ' ' && c <= '~' && !isDigit(c) && !letter;
}

constexpr std::string_view kExpected = "expected MM-DD-YY or YYYY-MM-DD";

}  // namespace

CheckedDate checkScanFromDate(std::string_view date) {
    if (date.size() == 8 && digitsAt(date, 0, 2) && isSeparator(date[2]) && digitsAt(date, 3, 2) &&
        isSeparator(date[5]) && digitsAt(date, 6, 2))
        return {std::string(date), {}};
    if (date.size() == 10 && digitsAt(date, 0, 4) && date[4] == '-' && digitsAt(date, 5, 2) && date[7] == '-' &&
        digitsAt(date, 8, 2)) {
        const int year = std::stoi(std::string(date.substr(0, 4)));
        if (year < kFirstFourDigitYear || year > kLastFourDigitYear)
            return {{}, "the year " + std::string(date.substr(0, 4)) + " is outside 1969 to 2068"};
        std::string text;
        text.append(date.substr(5, 2)).append("-").append(date.substr(8, 2)).append("-").append(date.substr(2, 2));
        return {text, {}};
    }
    return {{}, std::string(kExpected)};
}

}  // namespace tallyvox::app
