#include "platform/posix/printer/answer_deadline.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/posix/process/monotonic_clock.hpp"

namespace tallyvox::platform::posix {

AnswerDeadline::AnswerDeadline(std::chrono::milliseconds bound)
    : deadlineNs_(monotonicNowNs() + std::chrono::nanoseconds(bound).count()) {
    // Without a thread, each wait keeps the bound of its own, and the whole
    // answer is not cut off at the deadline.
    watcher_.start([this] { watchUntilDeadline(); });
}

AnswerDeadline::~AnswerDeadline() {
    watcher_.stop();
    if (watched_ >= 0) ::close(watched_);
}

void AnswerDeadline::watch(int socketFd) {
    const std::lock_guard lock(watcher_.mutex());
    if (watched_ >= 0) ::close(watched_);
    watched_ = duplicateToShutDown(socketFd);
    if (passed_ && watched_ >= 0) ::shutdown(watched_, SHUT_RDWR);
}

std::chrono::milliseconds AnswerDeadline::remaining() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::nanoseconds(deadlineNs_ - monotonicNowNs()));
    return std::max(left, std::chrono::milliseconds(1));
}

bool AnswerDeadline::passed() const {
    const std::lock_guard lock(watcher_.mutex());
    return passed_;
}

void AnswerDeadline::watchUntilDeadline() {
    std::unique_lock lock(watcher_.mutex());
    if (watcher_.waitForStop(lock, steadyTimePointAt(deadlineNs_))) return;
    passed_ = true;
    // Both ways: a read waiting for the answer sees its end, a write its failure.
    if (watched_ >= 0) ::shutdown(watched_, SHUT_RDWR);
}

}  // namespace tallyvox::platform::posix
