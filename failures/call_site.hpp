// Where in the program a failure happened: the call of the operation that
// failed, named in a report by a number that stays the same from build to
// build and from run to run.
#pragma once

#include <cstdint>
#include <source_location>
#include <span>
#include <string_view>
#include <utility>

#include "failures/fatal_error.hpp"

namespace tallyvox::failures {

// Runs the body of an operation that can fail. A FatalError that leaves it is
// marked with the operation's call site, over the mark of any operation that
// the body called: the outermost call, the program's own, names the place.
// Costs nothing while nothing fails.
template <class Body>
decltype(auto) atCallSite(const std::source_location& site, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (FatalError& error) {
        error.markCallSite(site);
        throw;
    }
}

// The first group of a report's address: the program's one code unit ("TV").
inline constexpr std::uint16_t kCodeUnitNumber = 0x5456;

// The second group of a report's address: the call site's source file (its
// place, counted from 1, among the program's sources sorted by path) in the
// high 7 bits and its line in the low 9. So two calls on different lines never
// share a number, and a number can be read back to its file and line. A file
// that is not among the program's sources counts as file 0.
inline constexpr int kSiteLineBits = 9;
inline constexpr int kSiteFileBits = 16 - kSiteLineBits;
inline constexpr std::uint32_t kSiteLineLimit = 1u << kSiteLineBits;  // lines 1 to 511 are told apart
inline constexpr std::size_t kSiteFileLimit = (1u << kSiteFileBits) - 1;

std::uint16_t callSiteNumber(const std::source_location& site);
// The same for a path as the compiler names it (perhaps absolute) and a line.
std::uint16_t callSiteNumberOf(std::string_view compiledPath, std::uint_least32_t line);

// The program's sources, by path from the top of the source tree, sorted.
std::span<const std::string_view> callSiteFiles();

}  // namespace tallyvox::failures
