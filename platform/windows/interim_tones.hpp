// INTERIM, to be dropped when platform/windows/sound lands (issue 35b): a
// silent speaker and a tone timer thread, so that a run has its tones' timing
// while the Windows sound is not there yet. Not the Windows sound.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

class InterimSilentSpeaker final : public Speaker {
public:
    void sound(std::uint16_t) override {}
    void silence() override {}
};

class InterimToneTimer final : public ToneTimer {
public:
    InterimToneTimer();
    ~InterimToneTimer() override;
    InterimToneTimer(const InterimToneTimer&) = delete;
    InterimToneTimer& operator=(const InterimToneTimer&) = delete;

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
    TimerClient* client_ = nullptr;
    std::chrono::steady_clock::time_point started_{};
    std::uint64_t runNumber_ = 0;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace tallyvox::platform::windows
