#pragma once

#include <string>

namespace tallyvox::screen {

// The text writeNumber writes for a single-precision value: the sign position
// (a blank or "-"), the digits of the value rounded to seven significant
// digits in the fixed or the exponent form, and one trailing blank.
std::string numberText(float value);

}  // namespace tallyvox::screen
