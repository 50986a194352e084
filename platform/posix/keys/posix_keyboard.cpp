#include "platform/posix/keys/posix_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/pc_scan_codes.hpp"
#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/posix/process/posix_signals.hpp"

namespace tallyvox::platform::posix {
namespace {

// With the terminal gone, or once Ctrl-C was typed over the too-small notice,
// every wait for a key gets Ctrl-C, so an entry ends the run through its
// break and the closing wait does not hang.
constexpr PcKey kCtrlCKey{3, pc_scan::kC, false};

std::int64_t nowMs() { return monotonicNowMs(); }

constexpr bool isCtrlC(const PcKey& key) { return key.charCode == 3 && !key.isBreak; }

}  // namespace

PosixKeyboard::PosixKeyboard(PosixTerminal& terminal, PosixDisplay& display)
    : terminal_(terminal), display_(display), decoder_(terminal.keyFamily(), terminal.eraseCharacter()) {}

void PosixKeyboard::gather(int timeoutMs) {
    if (!terminal_.present()) return;
    pollfd ready[2] = {{terminal_.fd(), POLLIN, 0}, {signals::wakeFd(), POLLIN, 0}};
    const nfds_t count = ready[1].fd >= 0 ? 2 : 1;
    const int found = ::poll(ready, count, timeoutMs);
    if (found <= 0) return;  // nothing, or a signal came: the caller looks again
    if (count == 2 && (ready[1].revents & POLLIN)) display_.takeTerminalChanges();
    if (ready[0].revents & (POLLIN | POLLHUP | POLLERR)) readBytes();
}

void PosixKeyboard::readBytes() {
    unsigned char bytes[256];
    const ssize_t got = ::read(terminal_.fd(), bytes, sizeof bytes);
    if (got > 0) {
        const std::size_t before = buffer_.size();
        const std::span<const std::uint8_t> read(bytes, std::size_t(got));
        // Bytes held only because they might begin an answer, met by bytes that
        // cannot go on with one after the lone-Esc wait had passed, are what
        // they would have been without the answer's wait: an Esc is the Esc key.
        if (decoder_.waitsOnPossibleAnswer() && nowMs() >= lastByteMs_ + kLoneEscTimeoutMs &&
            !decoder_.answerCouldGoOnWith(read))
            decoder_.timeOut(buffer_);
        const bool wasWaiting = decoder_.waiting();
        decoder_.feed(read, buffer_);
        if (terminal_.takeAnswers(decoder_.answers())) display_.redrawWhole();
        lastByteMs_ = nowMs();
        if (!wasWaiting || buffer_.size() != before) pendingSinceMs_ = lastByteMs_;
        noteCtrlCWhileNoticeShows(before);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        terminal_.lose();
    }
}

void PosixKeyboard::noteCtrlCWhileNoticeShows(std::size_t firstNew) {
    if (!display_.showsNotice() || quitOverNotice_) return;
    quitOverNotice_ = std::any_of(buffer_.begin() + std::ptrdiff_t(firstNew), buffer_.end(), isCtrlC);
}

bool PosixKeyboard::keysHeldBack() const { return display_.showsNotice() && !quitOverNotice_; }

std::optional<PcKey> PosixKeyboard::quitKey() const {
    if (quitOverNotice_ && display_.showsNotice()) return kCtrlCKey;
    return std::nullopt;
}

std::int64_t PosixKeyboard::escDeadlineMs() const {
    // The start of an answer of the terminal's is given its whole bound to end;
    // a lone Esc typed then waits that long before it is the Esc key.
    if (decoder_.waitsOnPossibleAnswer() && terminal_.answerMayBeginAtMs(pendingSinceMs_))
        return std::max(pendingSinceMs_ + PosixTerminal::kAnswerAssembly.count(), lastByteMs_ + kLoneEscTimeoutMs);
    return lastByteMs_ + kLoneEscTimeoutMs;
}

void PosixKeyboard::finishRun() {
    terminal_.stopAsking();
    const bool givenUp = quitOverNotice_;
    buffer_.clear();
    while (!givenUp && terminal_.present() && display_.showsNotice() &&
           std::none_of(buffer_.begin(), buffer_.end(), isCtrlC)) {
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
    if (decoder_.waiting() && nowMs() >= escDeadlineMs()) decoder_.timeOut(buffer_);
}

std::optional<PcKey> PosixKeyboard::takeKey() {
    gather(0);
    settleEsc();
    if (const auto quit = quitKey()) return quit;
    if (buffer_.empty() || keysHeldBack()) return std::nullopt;
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

PcKey PosixKeyboard::waitKey() {
    while (buffer_.empty() || keysHeldBack()) {
        if (!terminal_.present()) return kCtrlCKey;
        if (const auto quit = quitKey()) return *quit;
        if (decoder_.waiting() && !keysHeldBack()) {
            const std::int64_t leftMs = escDeadlineMs() - nowMs();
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
    if (quitKey()) return true;
    return !buffer_.empty() && !keysHeldBack();
}

void PosixKeyboard::flush() {
    gather(0);
    settleEsc();
    buffer_.clear();
}

}  // namespace tallyvox::platform::posix
