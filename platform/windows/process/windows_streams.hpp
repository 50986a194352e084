// Standard input and output. A stream is the console when it is a console
// handle. Both are binary: the program's bytes pass as they are, with no CR LF
// translation and no code page conversion. A redirected standard output is
// written through a buffer, handed on before every wait and at the end of the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

class WindowsStreams : public StandardStreams {
public:
    WindowsStreams();
    ~WindowsStreams() override;
    WindowsStreams(const WindowsStreams&) = delete;
    WindowsStreams& operator=(const WindowsStreams&) = delete;

    bool inputIsConsole() override { return inputIsConsole_; }
    bool outputIsConsole() override { return outputIsConsole_; }
    InputByte readInputByte(bool wait) override;
    void writeOutput(std::span<const std::uint8_t> bytes) override;
    // Also called by the console control handler's thread, before the process ends.
    void flushOutput() override;
    std::optional<std::string> outputRefusal() override;
    void writeError(std::string_view line) override;

    // Lines for a standard error that is the console are held from now on, so
    // that none lands inside the picture; the platform writes them once the
    // console is given back.
    void holdErrorLines() { holdingErrors_ = true; }
    std::string takeHeldErrorLines() { return std::exchange(heldErrors_, {}); }
    static void writeStandardError(std::string_view text);

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    void* input_;
    void* output_;
    bool inputIsConsole_;
    bool outputIsConsole_;
    bool inputEnded_ = false;
    std::uint32_t refusedCode_ = 0;  // GetLastError of the write the standard output refused
    std::mutex bufferLock_;          // the control handler's thread may flush too
    std::array<char, kBufferBytes> buffer_{};
    std::size_t buffered_ = 0;
    bool holdingErrors_ = false;
    std::string heldErrors_;
};

// A Windows error code of a refused write, in the words the Linux build uses
// for the same fault (so a report reads the same on both).
std::string writeRefusalText(std::uint32_t errorCode);

}  // namespace tallyvox::platform::windows
