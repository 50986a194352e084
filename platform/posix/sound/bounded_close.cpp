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

bool closeWithin(std::unique_ptr<AudioOutput> output, std::chrono::milliseconds bound) {
    if (!output) return true;
    auto done = std::make_shared<CloseDone>();
    // Held raw, so that a thread that cannot be made does not close the
    // device here, on the waiter's thread, after all.
    AudioOutput* const device = output.release();
    std::thread closer;
    try {
        closer = startSignalFreeThread([device, done] {
            delete device;
            std::lock_guard guard(done->mutex);
            done->done = true;
            done->closed.notify_all();
        });
    } catch (const std::system_error&) {
        return false;  // no thread to be had: the device is left as it is, stopped
    }
    std::unique_lock held(done->mutex);
    const bool inTime = done->closed.wait_for(held, bound, [&] { return done->done; });
    held.unlock();
    if (inTime) {
        closer.join();
    } else {
        closer.detach();
    }
    return inTime;
}

void leaveOpen(std::unique_ptr<AudioOutput> output) {
    // Held for good, so that a leak checker sees them reachable.
    static std::mutex mutex;
    static auto* const leftOpen = new std::vector<std::unique_ptr<AudioOutput>>;
    std::lock_guard guard(mutex);
    leftOpen->push_back(std::move(output));
}

}  // namespace tallyvox::platform::posix
