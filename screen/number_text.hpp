#pragma once

#include <cstdint>
#include <string>

namespace tallyvox::screen {

// The text of a single-precision value as the program writes numbers: the sign position
// (a blank or "-"), the digits of the value rounded to seven significant
// digits in the fixed or the exponent form, and one trailing blank.
std::string numberText(float value);

// The text of a count of entries, exact however large it grows: below
// 10,000,000 the text numberText gives (every such count is a whole float),
// from there all its digits, with the same sign position and trailing blank.
std::string countText(std::uint64_t count);

}  // namespace tallyvox::screen
