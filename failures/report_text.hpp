// The texts of the reports that end a run, as they go to the standard output:
// plain code page 437 characters, carriage return and line feed as the line end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "failures/fatal_error.hpp"

namespace tallyvox::failures {

// The module name of the program's code unit.
inline constexpr std::string_view kModuleName = "TALLYVX3";

// For an id below 0x9800: " in " (below 0x9400 only), "module ", the module
// name, " at address " and the address, as code unit and call site in four
// upper-case hexadecimal digits each, joined by ":". Empty for other ids.
std::string locationPart(MessageId id, std::uint16_t callSiteNumber);

// A line end, the text of the id, the location part when a call site is given
// (a failure of the start-up checks has none), a line end.
std::string fatalReportText(MessageId id, std::optional<std::uint16_t> callSiteNumber);

// A line end and "run-time error ", then the fault's code, a line end, its
// description and a line end.
std::string systemFaultReportText(MessageId id);

}  // namespace tallyvox::failures
