#pragma once

#include <string>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// Standard input and output; a stream is the console when it is a terminal.
class PosixStreams : public StandardStreams {
public:
    PosixStreams();
    ~PosixStreams() override;
    bool inputIsConsole() override { return inputIsConsole_; }
    bool outputIsConsole() override { return outputIsConsole_; }
    InputByte readInputByte(bool wait) override;
    void writeOutput(std::span<const std::uint8_t> bytes) override;
    void flushOutput() override;

private:
    bool inputIsConsole_;
    bool outputIsConsole_;
    bool inputEnded_ = false;
    std::string pending_;
};

}  // namespace tallyvox::platform::posix
