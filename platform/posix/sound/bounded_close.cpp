#include "platform/posix/sound/bounded_close.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/posix/process/signal_free_thread.hpp"

namespace tallyvox::platform::posix {
namespace {

// Shared by the waiter and the closing thread, which may outlive the waiter.
struct CloseDone {
    std::mutex mutex;
    std::condition_variable closed;
    bool done = false;
};

}  // namespace

namespace {

// Runs the step on a thread of its own and waits for it a bound at most;
// false when it did not end in time (the thread is left to it) or no thread
// could be made (the step was not run).
template <typename Step>
bool runWithin(Step step, std::chrono::milliseconds bound) {
    auto done = std::make_shared<CloseDone>();
    std::thread runner;
    try {
        runner = startSignalFreeThread([step, done] {
            step();
            std::lock_guard guard(done->mutex);
            done->done = true;
            done->closed.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    std::unique_lock held(done->mutex);
    const bool inTime = done->closed.wait_for(held, bound, [&] { return done->done; });
    held.unlock();
    if (inTime) {
        runner.join();
    } else {
        runner.detach();
    }
    return inTime;
}

}  // namespace

bool closeWithin(std::unique_ptr<AudioOutput> output, std::chrono::milliseconds bound) {
    if (!output) return true;
    // Held raw, so that a thread that cannot be made does not close the
    // device here, on the waiter's thread, after all: it is left as it is, stopped.
    AudioOutput* const device = output.release();
    const bool closed = runWithin([device] { delete device; }, bound);
    return closed;
}

bool stopWithin(AudioOutput& output, std::chrono::milliseconds bound) {
    AudioOutput* const device = &output;
    return runWithin([device] { device->stop(); }, bound);
}

void leaveOpen(std::unique_ptr<AudioOutput> output) {
    // Held for good, so that a leak checker sees them reachable.
    static std::mutex mutex;
    static auto* const leftOpen = new std::vector<std::unique_ptr<AudioOutput>>;
    std::lock_guard guard(mutex);
    leftOpen->push_back(std::move(output));
}

}  // namespace tallyvox::platform::posix
