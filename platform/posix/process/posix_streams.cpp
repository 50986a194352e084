#include "platform/posix/process/posix_streams.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/process/posix_signals.hpp"

namespace tallyvox::platform::posix {
namespace {

// Writes every byte it can; a write the stream refuses is dropped, its errno
// kept in `refused`, and the run goes on. `written`, when given, counts the
// bytes as they go, for the signal path.
void writeAll(const char* data, std::size_t length, int& refused, std::atomic<std::size_t>* written = nullptr) {
    while (length > 0) {
        const ssize_t sent = ::write(STDOUT_FILENO, data, length);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EAGAIN) {
            pollfd writable{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&writable, 1, 100);
            continue;
        }
        if (sent <= 0) {
            refused = sent < 0 ? errno : EIO;
            return;
        }
        data += sent;
        length -= std::size_t(sent);
        if (written != nullptr) written->fetch_add(std::size_t(sent));
    }
}

}  // namespace

PosixStreams::PosixStreams()
    : inputIsConsole_(isatty(STDIN_FILENO) == 1), outputIsConsole_(isatty(STDOUT_FILENO) == 1) {
    signals::attachOutput(buffer_.data(), &buffered_, &handedOn_);
}

PosixStreams::~PosixStreams() {
    flushOutput();
    signals::detachOutput();
}

InputByte PosixStreams::readInputByte(bool wait) {
    if (inputEnded_) return {InputStatus::End, 0};
    for (;;) {
        if (!wait) {
            pollfd ready{STDIN_FILENO, POLLIN, 0};
            const int found = ::poll(&ready, 1, 0);
            if (found < 0 && errno == EINTR) continue;
            if (found == 0) return {InputStatus::NoneYet, 0};
        }
        unsigned char byte = 0;
        const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
        if (got == 1) return {InputStatus::Byte, byte};
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            if (!wait) return {InputStatus::NoneYet, 0};
            pollfd ready{STDIN_FILENO, POLLIN, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (got < 0) return {InputStatus::Failed, 0};
        inputEnded_ = true;
        return {InputStatus::End, 0};
    }
}

void PosixStreams::writeOutput(std::span<const std::uint8_t> bytes) {
    const char* data = reinterpret_cast<const char*>(bytes.data());
    std::size_t length = bytes.size();
    if (buffered_ + length > kBufferBytes) flushOutput();
    if (refusedErrno_ != 0) return;  // once refused, nothing more is tried: a closed pipe stays closed
    if (length > kBufferBytes) {
        writeAll(data, length, refusedErrno_);
        return;
    }
    // Only this thread and its signal handlers touch the count: a release store
    // keeps the bytes in place before the signal path can see them, without the
    // cost of a full fence on every item written.
    const std::size_t at = buffered_.load(std::memory_order_relaxed);
    std::memcpy(buffer_.data() + at, data, length);
    buffered_.store(at + length, std::memory_order_release);
}

void PosixStreams::flushOutput() {
    const std::size_t length = buffered_.load();
    const std::size_t from = handedOn_.load();  // a stop signal may have written some already
    if (from < length && refusedErrno_ == 0) writeAll(buffer_.data() + from, length - from, refusedErrno_, &handedOn_);
    // Emptied in this order, the signal path never sees old bytes as still to write.
    buffered_.store(0);
    handedOn_.store(0);
}

std::optional<std::string> PosixStreams::outputRefusal() {
    if (refusedErrno_ == 0) return std::nullopt;
    return std::string(std::strerror(refusedErrno_));
}

bool PosixStreams::outputReaderGone() { return refusedErrno_ == EPIPE; }

void PosixStreams::writeError(std::string_view line) {
    if (holdsErrorLines_) {
        heldErrorLines_.append(line);
        return;
    }
    writeStandardError(line);
}

// A standard error that takes nothing has no one left to tell: the line is dropped.
void PosixStreams::writeStandardError(std::string_view line) {
    while (!line.empty()) {
        const ssize_t sent = ::write(STDERR_FILENO, line.data(), line.size());
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        line.remove_prefix(std::size_t(sent));
    }
}

}  // namespace tallyvox::platform::posix
