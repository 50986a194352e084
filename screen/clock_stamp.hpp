// The texts that the time and date stamp is cut from, made from one clock
// reading each. Pure arithmetic: no clock, no console.
#pragma once

#include <string>

#include "platform/platform.hpp"

namespace tallyvox::screen {

inline constexpr std::size_t kTimeTextLength = 8;   // hh:mm:ss
inline constexpr std::size_t kDateTextLength = 10;  // mm-dd-yyyy

// hh:mm:ss on the 24-hour clock, taken to the nearest whole second: 50
// hundredths or more count as the next second, and the carry runs on into the
// minutes and the hours (23:59:59.50 gives 00:00:00). The date is not touched:
// it comes from a reading of its own.
std::string timeText(const platform::LocalTime& reading);

// mm-dd-yyyy, every number with leading zeros.
std::string dateText(const platform::LocalTime& reading);

}  // namespace tallyvox::screen
