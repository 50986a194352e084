// How the program ends a run, as its caller sees it, and the texts by which a
// run's ending is told apart. One place, so that a change of the exit codes
// is made here once.
#pragma once

#include <string>

namespace tallyvox::testing {

inline constexpr int kExitNormal = 0;
inline constexpr int kExitAfterFailure = 1;
inline constexpr int kExitAfterBreak = 130;  // the shell's code of an interrupted run

// The closing message of a normal end, and the count line before it.
inline const std::string kClosingMessage = "Game Over Man! Game Over!";
inline std::string countLine(int count, const std::string& date) {
    return std::to_string(count) + "  Users have answered since " + date;
}

}  // namespace tallyvox::testing
