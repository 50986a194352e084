// A bound on the whole of a server's answer, not on each wait for a byte of
// it: a server that sends its answer a byte at a time is cut off when the
// bound passes, as one that sends nothing is. A watch thread shuts the
// connection down at the deadline, so a read that waits on it ends at once.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/posix/printer/watch_thread.hpp"

namespace tallyvox::platform::posix {

class AnswerDeadline {
public:
    // The deadline is `bound` from now. Without a thread for the watch (the
    // system refused one), nothing is cut off: the waits' own bounds hold.
    explicit AnswerDeadline(std::chrono::milliseconds bound);
    // Ends the watch; the connection is left as it is if the deadline has not passed.
    ~AnswerDeadline();
    AnswerDeadline(const AnswerDeadline&) = delete;
    AnswerDeadline& operator=(const AnswerDeadline&) = delete;

    // The connection to cut off (one at a time). The watch keeps a duplicate
    // of the descriptor, so that a number the connection gave up and another
    // file took meanwhile is never shut down.
    void watch(int socketFd);
    // The time left, at least 1 ms, for a wait that takes its own bound.
    std::chrono::milliseconds remaining() const;
    bool passed() const;

private:
    void watchUntilDeadline();

    const std::int64_t deadlineNs_;  // on the monotonic clock (process/monotonic_clock.hpp)
    bool passed_ = false;            // under the watcher's lock, as is watched_
    int watched_ = -1;
    WatchThread watcher_;
};

}  // namespace tallyvox::platform::posix
