#pragma once

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// Silent for now: the timing of tones is the timer's, the sound card comes later.
class PosixSpeaker : public Speaker {
public:
    void sound(std::uint16_t) override {}
    void silence() override {}
};

}  // namespace tallyvox::platform::posix
