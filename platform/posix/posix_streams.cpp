/*
 * Buffers standard output in pending_ and reads standard input a byte at a time. Output goes out
 * once 64 KiB have gathered, on flushOutput or at destruction. The end of input is remembered, so
 * later reads return End without touching the descriptor.
 */
#include "platform/posix/posix_streams.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tallyvox::platform::posix {

PosixStreams::PosixStreams() : inputIsConsole_(isatty(0) == 1), outputIsConsole_(isatty(1) == 1) {}

PosixStreams::~PosixStreams() { flushOutput(); }

InputByte PosixStreams::readInputByte(bool wait) {
    if (inputEnded_) return {InputStatus::End, 0};
    if (!wait) {
        pollfd ready{0, POLLIN, 0};
        // A hang-up counts as ready, so the read below gets to report the end of input.
        if (::poll(&ready, 1, 0) == 0) return {InputStatus::NoneYet, 0};
    }
    unsigned char byte = 0;
    for (;;) {
        const ssize_t got = ::read(0, &byte, 1);
        if (got == 1) return {InputStatus::Byte, byte};
        if (got < 0 && errno == EINTR) continue;
        // A read error other than EINTR ends the input for good, as end of file does.
        inputEnded_ = true;
        return {InputStatus::End, 0};
    }
}

void PosixStreams::writeOutput(std::span<const std::uint8_t> bytes) {
    pending_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (pending_.size() >= 64 * 1024) flushOutput();
}

void PosixStreams::flushOutput() {
    std::string_view rest = pending_;
    while (!rest.empty()) {
        const ssize_t sent = ::write(1, rest.data(), rest.size());
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) break;  // a write that fails is dropped
        rest.remove_prefix(std::size_t(sent));
    }
    pending_.clear();
}

}  // namespace tallyvox::platform::posix
