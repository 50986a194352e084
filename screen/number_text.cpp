#include "screen/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "failures/fatal_error.hpp"

namespace tallyvox::screen {
namespace {

constexpr int kSignificantDigits = 7;
// The first count whose seven significant digits no longer hold every digit.
constexpr std::uint64_t kFirstCountBeyondSevenDigits = 10'000'000;

struct Digits {
    std::string digits;  // n digits, no trailing zeros
    int exponent = 0;    // the power of ten of the last digit
};

// Rounds |value| to seven significant digits, half away from zero on the exact
// decimal value of the float, and drops trailing zeros.
Digits roundedDigits(float value) {
    // A float holds at most 112 significant decimal digits; %.*e with enough
    // of them gives the exact decimal expansion to round by hand.
    char exact[160];
    std::snprintf(exact, sizeof exact, "%.120e", double(std::fabs(value)));
    const std::string_view text(exact);
    const auto ePosition = text.find('e');
    int decimalExponent = std::atoi(exact + ePosition + 1);  // of the first digit

    std::string all;
    all += text[0];
    all.append(text.substr(2, ePosition - 2));
    std::string kept = all.substr(0, kSignificantDigits);
    if (all[kSignificantDigits] >= '5') {
        int i = kSignificantDigits - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {  // a carry out of 9999999
            kept.assign(kSignificantDigits, '0');
            kept[0] = '1';
            ++decimalExponent;
        }
    }
    while (kept.size() > 1 && kept.back() == '0') kept.pop_back();
    return Digits{kept, decimalExponent - int(kept.size()) + 1};
}

}  // namespace

std::string numberText(float value) {
    // A single-precision count cannot grow past its largest value; an infinite
    // or undefined value can only come from arithmetic that overflowed.
    if (!std::isfinite(value)) throw failures::FatalError(failures::message::kOverflow);
    std::string text = (value < 0) ? "-" : " ";
    if (value == 0) return text + "0 ";

    const auto [digits, e] = roundedDigits(value);
    const int n = int(digits.size());
    if (e >= -7 && e <= 7 && n + e <= 7) {
        if (e >= 0) {
            text += digits;
            text.append(std::size_t(e), '0');
        } else if (n + e > 0) {
            text += digits.substr(0, std::size_t(n + e));
            text += '.';
            text += digits.substr(std::size_t(n + e));
        } else {
            text += '.';
            text.append(std::size_t(-(n + e)), '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (n > 1) {
            text += '.';
            text += digits.substr(1);
        }
        const int exponent = e + n - 1;
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text += tail;
    }
    return text + ' ';
}

std::string countText(std::uint64_t count) {
    if (count < kFirstCountBeyondSevenDigits) return numberText(float(count));
    return ' ' + std::to_string(count) + ' ';
}

}  // namespace tallyvox::screen
