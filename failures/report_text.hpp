// The texts of the reports that end a run, as they go to the standard output:
// plain code page 437 characters, carriage return and line feed as the line end.
// A report is made in a buffer of its own, so that making it takes no memory
// and a run that is out of memory can still say so.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "failures/fatal_error.hpp"
#include "failures/message_table.hpp"

namespace tallyvox::failures {

// The module name of the program's code unit.
inline constexpr std::string_view kModuleName = "TALLYVX3";

class ReportText {
public:
    // Two line ends, the longest text and the longest location part.
    static constexpr std::size_t kCapacity = 4 + kLongestMessageText + 48;

    void append(std::string_view text);
    std::string_view view() const { return {bytes_.data(), length_}; }

private:
    std::array<char, kCapacity> bytes_{};
    std::size_t length_ = 0;
};

// For an id below 0x9800: " in " (below 0x9400 only), "module ", the module
// name, " at address " and the address, as code unit and call site in four
// upper-case hexadecimal digits each, joined by ":". Empty for other ids.
ReportText locationPart(MessageId id, std::uint16_t callSiteNumber);

// A line end, the text of the id, the location part when a call site is given
// (a failure of the start-up checks has none), a line end.
ReportText fatalReportText(MessageId id, std::optional<std::uint16_t> callSiteNumber);

}  // namespace tallyvox::failures
