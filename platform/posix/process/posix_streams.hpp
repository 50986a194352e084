// Standard input and output. A stream is the console when it is a terminal.
// A redirected standard output is written through a buffer, handed on before
// every wait, at the end of the run and before the process dies of a signal.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

class PosixStreams : public StandardStreams {
public:
    PosixStreams();
    ~PosixStreams() override;
    PosixStreams(const PosixStreams&) = delete;
    PosixStreams& operator=(const PosixStreams&) = delete;

    bool inputIsConsole() override { return inputIsConsole_; }
    bool outputIsConsole() override { return outputIsConsole_; }
    InputByte readInputByte(bool wait) override;
    void writeOutput(std::span<const std::uint8_t> bytes) override;
    void flushOutput() override;
    std::optional<std::string> outputRefusal() override;
    bool outputReaderGone() override;
    void writeError(std::string_view line) override;

    // From now on the lines for standard error are kept, not written: a run
    // that holds the terminal tells them once it has given the terminal back.
    void holdErrorLines() { holdsErrorLines_ = true; }
    static void writeStandardError(std::string_view lines);
    std::string takeHeldErrorLines() { return std::exchange(heldErrorLines_, {}); }

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    bool inputIsConsole_;
    bool outputIsConsole_;
    bool inputEnded_ = false;
    bool holdsErrorLines_ = false;
    std::string heldErrorLines_;
    int refusedErrno_ = 0;  // the errno of the write the standard output refused
    std::array<char, kBufferBytes> buffer_{};
    std::atomic<std::size_t> buffered_{0};  // read by the signal path
    std::atomic<std::size_t> handedOn_{0};  // of those, the bytes written already (by a flush or the signal path)
};

}  // namespace tallyvox::platform::posix
