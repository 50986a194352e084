/*
 * Looks up the start of a name in a fixed table of device words and hands back a copy of the
 * matching row, which the caller acts on.
 */
#include "devices/device_words.hpp"

#include <array>

#include "platform/ascii_text.hpp"

namespace tallyvox::devices {
namespace {

using enum DeviceWordOutcome;

constexpr std::array kDeviceWords = {
    DeviceWord{"KYBD", OpensKeyboard},
    DeviceWord{"SCRN", Refused, failures::message::kBadFileMode},  // cannot be read
    DeviceWord{"CONS", Refused, failures::message::kBadFileMode},
    DeviceWord{"LPT1", Refused, failures::message::kBadFileMode},
    DeviceWord{"LPT2", Refused, failures::message::kBadFileMode},
    DeviceWord{"LPT3", Refused, failures::message::kBadFileMode},
    DeviceWord{"COM1", Refused, failures::message::kDeviceUnavailable},  // this build has no serial support
    DeviceWord{"COM2", Refused, failures::message::kDeviceUnavailable},
    DeviceWord{"PIPE", Refused, failures::message::kDeviceUnavailable},
};

constexpr std::size_t kLetterCount = 4;

}  // namespace

std::optional<DeviceWord> deviceWordOf(std::string_view name) {
    // The count of letters is also the index of the colon: "LPT1" is too short and counts as a
    // file name, while "lpt1:x" matches LPT1.
    if (name.size() <= kLetterCount || name[kLetterCount] != ':') return std::nullopt;
    std::array<char, kLetterCount> letters{};
    for (std::size_t i = 0; i < kLetterCount; ++i) letters[i] = platform::upperCasedLetter(name[i]);
    const std::string_view typed(letters.data(), letters.size());
    for (const DeviceWord& word : kDeviceWords)
        if (word.letters == typed) return word;
    // An unlisted word such as "COM3:" counts as a file name too.
    return std::nullopt;
}

}  // namespace tallyvox::devices
