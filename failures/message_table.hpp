#pragma once

#include <optional>
#include <string_view>

#include "failures/fatal_error.hpp"

namespace tallyvox::failures {

// The text of an id, or nothing when the table has no entry for it. An id of
// group 0 is looked up as group 0x10 with the same number.
std::optional<std::string_view> lookupMessage(MessageId id);

// The text every report uses for an id without an entry.
inline constexpr std::string_view kUnprintableError = "Unprintable error";

// No text of the table is longer.
inline constexpr std::size_t kLongestMessageText = 48;

// The text a report shows for an id: its entry's, or kUnprintableError.
std::string_view messageText(MessageId id);

}  // namespace tallyvox::failures
