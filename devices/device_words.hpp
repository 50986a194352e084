// Names that stand for a device rather than a file: four letters and a colon
// (KYBD:, LPT1: and so on), and what opening each of them for reading does.
#pragma once

#include <optional>
#include <string_view>

#include "failures/fatal_error.hpp"

namespace tallyvox::devices {

enum class DeviceWordOutcome {
    OpensKeyboard,  // reads keystrokes one by one
    Refused,        // fails with the word's error number
};

struct DeviceWord {
    std::string_view letters;  // the first four characters, upper-cased
    DeviceWordOutcome outcome;
    failures::MessageId refusal = 0;  // the number a refused word fails with
};

// The device word a name begins with, or nothing when the name is a file name.
// What follows the colon is ignored.
std::optional<DeviceWord> deviceWordOf(std::string_view name);

}  // namespace tallyvox::devices
