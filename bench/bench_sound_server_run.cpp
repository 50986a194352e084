// A scripted run of build/tallyvox with a working sound server, against the
// same run with no sound at all (SDL's dummy driver): the entries typed ahead
// on a pipe, as `printf 'ANSWERS.TXT\r08-01-90\rV\r\r' | tallyvox > /dev/null`
// in examples/. The server is a private PulseAudio whose null sink is being
// recorded at a short latency, so it plays a stream as it comes, as a sound
// card does. Both runs play the same tones on the same timer; the sound may
// add to the end no more than the last tone's own length, the drain limit and
// the close limit. Best of kRuns each, taken in turn.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/sound/posix_speaker.hpp"
#include "terminal/child_process.hpp"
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

}  // namespace

int main() {
    PrivatePulseAudio server;
    if (!server.answers()) {
        std::printf("the private PulseAudio did not start\n%s", server.log().c_str());
        return EXIT_FAILURE;
    }
    const SinkRecording recording(server);
    recording.waitForSamples(kSinkRateHz / 2, milliseconds(5000));

    EnvironmentChanges withServer = server.clientEnvironment();
    withServer.emplace_back("SDL_AUDIODRIVER", "pulseaudio");
    EnvironmentChanges silent = server.clientEnvironment();
    silent.emplace_back("SDL_AUDIODRIVER", "dummy");

    milliseconds bestSilent = milliseconds::max(), bestSound = milliseconds::max();
    bool allEnded = true;
    for (int run = 0; run < kRuns; ++run) {
        const Timed quiet = timeRun(silent);
        const Timed sound = timeRun(withServer);
        allEnded &= quiet.ended && sound.ended;
        bestSilent = std::min(bestSilent, quiet.elapsed);
        bestSound = std::min(bestSound, sound.elapsed);
    }
    const milliseconds excess = bestSound - bestSilent;
    std::printf("Scripted View run, best of %d: no sound %lld ms, a PulseAudio server %lld ms: %+lld ms "
                "(allowed: last tone + drain + close = %lld ms)\n",
                kRuns, static_cast<long long>(bestSilent.count()), static_cast<long long>(bestSound.count()),
                static_cast<long long>(excess.count()), static_cast<long long>(kAllowed.count()));
    if (!allEnded || excess > kAllowed) {
        std::printf("  a run did not end normally, or the sound server held the end\n");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
