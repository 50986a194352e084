// A scripted run of build/tallyvox with a working sound server, against the
// same run with no sound at all (SDL's dummy driver): the entries typed ahead
// on a pipe, as `printf 'ANSWERS.TXT\r08-01-90\rV\r\r' | tallyvox > /dev/null`
// in examples/. The servers are private PulseAudio ones with a null sink:
// one nobody records, one recorded at a short latency, which plays a stream
// as it comes, as a sound card does. Every run plays the same tones on the
// same timer; the sound may add to the end no more than the last tone's own
// length, the drain limit and the close limit. Best of kRuns each, in turn.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/sound/posix_speaker.hpp"
#include "support/child_process.hpp"
#include "terminal/private_pulseaudio.hpp"

namespace {

using namespace tallyvox::testing;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kRuns = 10;
constexpr std::string_view kEntries = "ANSWERS.TXT\r08-01-90\rV\r\r";
// The last tone of a run: 0.9 periods of the tone timer, 65536 / 1193182 s each.
constexpr milliseconds kLastTone{50};
constexpr milliseconds kAllowed =
    kLastTone + tallyvox::platform::posix::kAudioDrainLimit + tallyvox::platform::posix::kAudioCloseLimit;

struct Timed {
    bool ended = false;
    milliseconds elapsed{};
};

Timed timeRun(const EnvironmentChanges& environment) {
    ChildOptions options;
    options.command = {TALLYVOX_BINARY};
    options.environment = environment;
    options.directory = TALLYVOX_EXAMPLES_DIR;
    options.inputFromPipe = true;
    const auto started = Clock::now();
    ChildProcess program(options);
    program.writeInput(kEntries);
    program.closeInput();
    const auto status = program.waitExit(milliseconds(20000));
    Timed timed;
    timed.elapsed = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    timed.ended = status && describeStatus(*status) == "exit 0";
    return timed;
}

struct Row {
    const char* what;
    EnvironmentChanges environment;
};

}  // namespace

int main() {
    // A null sink nobody records renders two seconds
    // ahead at a time, and takes a stream that joins it only at the block's end.
    PrivatePulseAudio idleServer;
    PrivatePulseAudio recordedServer;
    if (!idleServer.answers() || !recordedServer.answers()) {
        std::printf("the private PulseAudio did not start\n%s", idleServer.log().c_str());
        return EXIT_FAILURE;
    }
    const SinkRecording recording(recordedServer);
    recording.waitForSamples(kSinkRateHz / 2, milliseconds(5000));

    const auto with = [](const PrivatePulseAudio& server, const char* driver) {
        EnvironmentChanges environment = server.clientEnvironment();
        environment.emplace_back("SDL_AUDIODRIVER", driver);
        return environment;
    };
    const Row rows[] = {
        {"no sound (SDL's dummy driver)", with(idleServer, "dummy")},
        {"PulseAudio, a null sink nobody records", with(idleServer, "pulseaudio")},
        {"PulseAudio, a null sink being recorded", with(recordedServer, "pulseaudio")},
    };
    milliseconds best[std::size(rows)];
    std::fill(std::begin(best), std::end(best), milliseconds::max());
    bool allEnded = true;
    for (int run = 0; run < kRuns; ++run) {
        for (std::size_t row = 0; row < std::size(rows); ++row) {
            const Timed timed = timeRun(rows[row].environment);
            allEnded &= timed.ended;
            best[row] = std::min(best[row], timed.elapsed);
        }
    }
    bool held = false;
    std::printf("Scripted View run, best of %d (allowed beyond no sound: last tone + drain + close = %lld ms)\n", kRuns,
                static_cast<long long>(kAllowed.count()));
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        const milliseconds excess = best[row] - best[0];
        std::printf("  %-42s %5lld ms  %+5lld ms\n", rows[row].what, static_cast<long long>(best[row].count()),
                    static_cast<long long>(excess.count()));
        held |= excess > kAllowed;
    }
    if (!allEnded || held) {
        std::printf("  a run did not end normally, or the sound server held the end\n");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
