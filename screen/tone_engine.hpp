// The tone queue and the sounding tone, driven by the platform's tone timer.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/platform.hpp"

namespace tallyvox::screen {

inline constexpr double kClockTicksPerSecond = double(platform::kTimerClockHz) / 65536.0;  // 18.2
inline constexpr int kLowestFrequencyHz = 37;
inline constexpr int kHighestFrequencyHz = 32767;
inline constexpr int kDivisorClockHz = 1193180;  // the divisor is 1193180 / frequency

// The length of a tone of the given duration in clock ticks: u = duration x 22
// rounded half to even (at most 65535), and u + u/2 tone-timer periods.
struct ToneLength {
    int u = 0;
    int periods = 0;
};
// Pre: the duration is at least 0 and rounds to below 65536.
ToneLength toneLength(float durationTicks);
// The timer divisor for a frequency of 37 to 32767 hertz.
std::uint16_t toneDivisor(int frequencyHz);

class ToneEngine : public platform::TimerClient {
public:
    ToneEngine(platform::ToneTimer& timer, platform::Speaker& speaker);
    ~ToneEngine() override;

    // The whole playTone: checks, the wait for the previous tone, the queueing.
    void play(int frequencyHz, float durationTicks);
    // Silences the speaker at once and drops every queued tone.
    void stop();
    // Blocks until no tone is queued or sounding.
    void waitUntilSilent();

    bool onTimerTick() override;

private:
    struct QueuedTone {
        std::uint16_t divisor = 0;  // 0: silence for the length
        int periods = 0;
    };
    void startNextTone();  // Pre: the timer lock is held.
    void silenceLocked();  // Pre: the timer lock is held.

    platform::ToneTimer& timer_;
    platform::Speaker& speaker_;
    std::deque<QueuedTone> queue_;
    int periodsLeft_ = 0;
    bool timerRunning_ = false;
};

}  // namespace tallyvox::screen
