// The thread each of the print server's watches runs on (the deadline of an
// answer, the state of a streaming job): the system may refuse it, and then
// nothing is watched and each wait keeps the bound of its own; it is woken at
// once when it is told to stop. And the duplicate of the connection a watch
// shuts down, so that a number the connection gave up and another file took
// meanwhile is never shut down.
#pragma once

#include <fcntl.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/posix/process/signal_free_thread.hpp"

namespace tallyvox::platform::posix {

class WatchThread {
public:
    WatchThread() = default;
    // The owner stops the thread in its own destructor, before the members
    // the thread reads are gone; this is the last guard.
    ~WatchThread() { stop(); }
    WatchThread(const WatchThread&) = delete;
    WatchThread& operator=(const WatchThread&) = delete;

    // Runs body on a thread that takes no signal of the program; nothing
    // when the system has no thread to give.
    template <typename Body>
    void start(Body&& body) {
        try {
            thread_ = startSignalFreeThread(std::forward<Body>(body));
        } catch (const std::system_error&) {
        }
    }

    // Tells the thread to stop, doing alsoUnderTheLock while the lock is
    // held (a question under way cut off), and waits for it to end.
    template <typename Also>
    void stop(Also&& alsoUnderTheLock) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            alsoUnderTheLock();
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }
    void stop() {
        stop([] {});
    }

    // For the thread, with the lock held: waits until it is told to stop or
    // the moment comes; true when it was told.
    bool waitForStop(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point until) {
        return wake_.wait_until(lock, until, [this] { return stopping_; });
    }
    // The same for a while from now.
    bool waitForStop(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds wait) {
        return wake_.wait_for(lock, wait, [this] { return stopping_; });
    }
    // Pre: the lock is held.
    bool stopping() const { return stopping_; }

    // The lock of the stop, which the owner's own state shares.
    std::mutex& mutex() const { return mutex_; }

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// A duplicate of the descriptor (or -1) to shut down later, closed on exec.
inline int duplicateToShutDown(int fd) { return fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1; }

}  // namespace tallyvox::platform::posix
