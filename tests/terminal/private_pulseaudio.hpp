// A PulseAudio server of the test's own, sharing nothing with the machine's
// sound: its home, runtime and configuration folders and its Unix socket in a
// temporary directory, no configuration read, and one null sink in the format
// the program plays (mono, 48 kHz, signed 16-bit), so that nothing is
// converted on the way. The sink's monitor is recorded with parec.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "../support/temp_directory.hpp"
#include "support/child_process.hpp"

namespace tallyvox::testing {

inline constexpr int kSinkRateHz = 48000;

class PrivatePulseAudio {
public:
    // Starts the server and waits, a few seconds at most, until it answers.
    PrivatePulseAudio();
    ~PrivatePulseAudio() = default;  // the server is killed with its process group
    PrivatePulseAudio(const PrivatePulseAudio&) = delete;
    PrivatePulseAudio& operator=(const PrivatePulseAudio&) = delete;

    bool answers() const { return answers_; }
    // What the server said, for a failure message.
    std::string log() const;
    // What a client needs to reach this server and no other.
    const EnvironmentChanges& clientEnvironment() const { return clientEnvironment_; }
    // Runs a client (pactl, say) to its end, a few seconds at most; true when it succeeded.
    bool runClient(const std::vector<std::string>& command) const;
    // Kills the server at once, as a crash would, and waits until it is gone.
    void kill();

    const TempDirectory& directory() const { return directory_; }
    static std::string sinkName() { return "tallyvox"; }

private:
    TempDirectory directory_;
    EnvironmentChanges clientEnvironment_;
    std::optional<ChildProcess> server_;
    bool answers_ = false;
};

// The sink's monitor, recorded into a file from construction on.
class SinkRecording {
public:
    explicit SinkRecording(const PrivatePulseAudio& server);

    std::size_t samplesSoFar() const;
    // Waits, at most the timeout, until the recording holds that many samples.
    bool waitForSamples(std::size_t count, std::chrono::milliseconds timeout) const;
    std::vector<std::int16_t> samplesFrom(std::size_t first) const;

private:
    std::string path_;
    std::optional<ChildProcess> parec_;
};

// Waits, at most the timeout, until the recording from the first sample on
// holds sound followed by the given silence.
bool waitForSoundThenSilence(const SinkRecording& recording, std::size_t first, std::size_t silentSamples,
                             std::chrono::milliseconds timeout);

// The largest magnitude among the samples: the loudness a burst was heard at.
double peakOf(std::span<const std::int16_t> wave);

}  // namespace tallyvox::testing
