#include "platform/posix/printer/answer_deadline.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/posix/process/signal_free_thread.hpp"

namespace tallyvox::platform::posix {

AnswerDeadline::AnswerDeadline(std::chrono::milliseconds bound)
    : deadlineNs_(monotonicNowNs() + std::chrono::nanoseconds(bound).count()) {
    try {
        watcher_ = startSignalFreeThread([this] { watchUntilDeadline(); });
    } catch (const std::system_error&) {
        // No thread to be had: each wait keeps the bound of its own, and the
        // whole answer is not cut off at the deadline.
    }
}

AnswerDeadline::~AnswerDeadline() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ended_.notify_one();
    if (watcher_.joinable()) watcher_.join();
    if (watched_ >= 0) ::close(watched_);
}

void AnswerDeadline::watch(int socketFd) {
    const std::lock_guard lock(mutex_);
    if (watched_ >= 0) ::close(watched_);
    watched_ = socketFd >= 0 ? ::fcntl(socketFd, F_DUPFD_CLOEXEC, 0) : -1;
    if (passed_ && watched_ >= 0) ::shutdown(watched_, SHUT_RDWR);
}

std::chrono::milliseconds AnswerDeadline::remaining() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::nanoseconds(deadlineNs_ - monotonicNowNs()));
    return std::max(left, std::chrono::milliseconds(1));
}

bool AnswerDeadline::passed() const {
    const std::lock_guard lock(mutex_);
    return passed_;
}

void AnswerDeadline::watchUntilDeadline() {
    std::unique_lock lock(mutex_);
    if (ended_.wait_until(lock, steadyTimePointAt(deadlineNs_), [this] { return ending_; })) return;
    passed_ = true;
    // Both ways: a read waiting for the answer sees its end, a write its failure.
    if (watched_ >= 0) ::shutdown(watched_, SHUT_RDWR);
}

}  // namespace tallyvox::platform::posix
