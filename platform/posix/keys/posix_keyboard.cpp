#include "platform/posix/keys/posix_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/posix/process/posix_signals.hpp"

namespace tallyvox::platform::posix {
namespace {

// With the terminal gone, every wait for a key gets Ctrl-C, so an entry ends
// the run through its break and the closing wait does not hang.
constexpr PcKey kKeyOfALostTerminal{3, 46, false};

std::int64_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

PosixKeyboard::PosixKeyboard(PosixTerminal& terminal, PosixDisplay& display)
    : terminal_(terminal), display_(display), decoder_(terminal.keyFamily(), terminal.eraseCharacter()) {}

void PosixKeyboard::gather(int timeoutMs) {
    if (!terminal_.present()) return;
    const bool heldBack = keysHeldBack();
    // Held back, the terminal's descriptor is watched only for its end.
    pollfd ready[2] = {{terminal_.fd(), short(heldBack ? 0 : POLLIN), 0}, {signals::wakeFd(), POLLIN, 0}};
    const nfds_t count = ready[1].fd >= 0 ? 2 : 1;
    const int found = ::poll(ready, count, timeoutMs);
    if (found <= 0) return;  // nothing, or a signal came: the caller looks again
    if (count == 2 && (ready[1].revents & POLLIN)) display_.takeTerminalChanges();
    if (heldBack) {
        if (ready[0].revents & (POLLHUP | POLLERR)) terminal_.lose();
        return;
    }
    if (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) readBytes();
}

void PosixKeyboard::readBytes() {
    unsigned char bytes[256];
    const ssize_t got = ::read(terminal_.fd(), bytes, sizeof bytes);
    if (got > 0) {
        decoder_.feed(std::span<const std::uint8_t>(bytes, std::size_t(got)), buffer_);
        terminal_.takeAnswers(decoder_.answers());
        lastByteMs_ = nowMs();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        terminal_.lose();
    }
}

void PosixKeyboard::finishRun() {
    const auto ctrlC = [](const PcKey& key) { return key.charCode == 3; };
    buffer_.clear();
    while (terminal_.present() && display_.showsNotice() && std::none_of(buffer_.begin(), buffer_.end(), ctrlC)) {
        pollfd ready[2] = {{terminal_.fd(), POLLIN, 0}, {signals::wakeFd(), POLLIN, 0}};
        if (ready[1].fd < 0) break;  // no resize can be noted
        if (::poll(ready, 2, -1) <= 0) continue;
        if (ready[1].revents & POLLIN) display_.takeTerminalChanges();
        if (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) readBytes();
    }
    // What is still in the terminal's input goes; the wait for an answer that
    // has not come yet is bounded.
    while (terminal_.present() && terminal_.awaitsAnswer()) {
        pollfd ready{terminal_.fd(), POLLIN, 0};
        if (::poll(&ready, 1, terminal_.answerWaitLeftMs()) <= 0) break;
        readBytes();
    }
}

void PosixKeyboard::settleEsc() {
    if (decoder_.waiting() && nowMs() - lastByteMs_ >= kLoneEscTimeoutMs) decoder_.timeOut(buffer_);
}

std::optional<PcKey> PosixKeyboard::takeKey() {
    gather(0);
    settleEsc();
    if (buffer_.empty() || keysHeldBack()) return std::nullopt;
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

PcKey PosixKeyboard::waitKey() {
    while (buffer_.empty() || keysHeldBack()) {
        if (!terminal_.present()) return kKeyOfALostTerminal;
        if (decoder_.waiting() && !keysHeldBack()) {
            const std::int64_t leftMs = kLoneEscTimeoutMs - (nowMs() - lastByteMs_);
            gather(int(leftMs > 0 ? leftMs : 0));
            settleEsc();
        } else {
            gather(-1);
        }
    }
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

bool PosixKeyboard::keyWaiting() {
    gather(0);
    settleEsc();
    return !buffer_.empty() && !keysHeldBack();
}

void PosixKeyboard::flush() {
    gather(0);
    settleEsc();
    buffer_.clear();
}

}  // namespace tallyvox::platform::posix
