// The tone timer: a thread that ticks at 1193182/2048 Hz against absolute
// deadlines on the monotonic clock while tones are queued.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

class PosixToneTimer : public ToneTimer {
public:
    PosixToneTimer() = default;
    ~PosixToneTimer() override;

    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }
    void start(TimerClient& client) override;
    void stop() override;
    void waitUntil(const std::function<bool()>& ready) override;

private:
    void run();

    std::mutex mutex_;
    std::condition_variable ticked_;
    std::condition_variable wake_;
    std::thread thread_;
    TimerClient* client_ = nullptr;  // set while ticking
    unsigned generation_ = 0;        // raised by every start and stop
    bool quit_ = false;
};

}  // namespace tallyvox::platform::posix
