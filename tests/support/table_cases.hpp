// A table test's rows run one at a time, each under a trace of its own input:
// a check that fails in the body names the row it failed on (its place in the
// table and what `describe` writes of it), whatever the check compares, so the
// checks need not each repeat the input after a <<.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace tallyvox::testing {

// Bytes as a reader can see them in a failure: ESC as "ESC", the other control
// bytes and those above 126 as \xNN, the rest as they are.
inline std::string visibleBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = std::uint8_t(c);
        if (byte == 0x1B) text += "ESC";
        else if (byte < 0x20 || byte > 0x7E) {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0x0F];
        } else text += c;
    }
    return text;
}

// Runs body(row) for each row of cases, with describe(stream, row) writing the
// row's input into the trace that a failing check prints.
template <typename Cases, typename Describe, typename Body>
void forEachCase(const Cases& cases, Describe describe, Body body) {
    std::size_t place = 0;
    for (const auto& row : cases) {
        std::ostringstream input;
        input << "row " << place++ << " of the table: ";
        describe(static_cast<std::ostream&>(input), row);
        SCOPED_TRACE(input.str());
        body(row);
    }
}

}  // namespace tallyvox::testing
