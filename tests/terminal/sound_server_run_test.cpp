// The real program against a real sound server, as a user with a desktop
// sound server meets it: a private PulseAudio whose null sink is recorded
// while the program runs, and the start tones read back from the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "../unit/posix/start_tones_check.hpp"
#include "broken_library.hpp"
#include "support/child_process.hpp"
#include "platform/posix/sound/square_wave_renderer.hpp"
#include "private_pulseaudio.hpp"
#include "run_time_sonames.hpp"

namespace tallyvox::testing {
namespace {

using platform::posix::kAudioSampleRateHz;
using platform::posix::testing::bursts;
using platform::posix::testing::holdsTheStartTones;
using platform::posix::testing::soundsOnlyStartTonesInOrder;

static_assert(kSinkRateHz == kAudioSampleRateHz, "the sink takes the program's samples as they are");

const std::string kFixtures = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal";
constexpr std::string_view kNormalRun = "CALLERS.TXT\r08-01-90\rV\r";
// A busy machine can hold up the program, the sound server or the recording:
// a run whose timing came out wrong is made again, this many times at most.
constexpr int kAttempts = 6;

struct ProgramRun {
    std::optional<int> status;
    std::string output;  // what the program wrote on its standard output
    std::string errors;  // what the program wrote on its standard error
    std::vector<std::int16_t> heard;
};

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One whole run with its entries typed on a pipe once the start tones have
// been heard (or once it is plain that none come), and what the sink played
// from just before the start until the end had reached the recording.
ProgramRun runAgainst(const PrivatePulseAudio& server, const SinkRecording& recording,
                      const EnvironmentChanges& alsoSet = {}) {
    ChildOptions options;
    options.command = {TALLYVOX_BINARY};
    options.environment = server.clientEnvironment();
    options.environment.emplace_back("SDL_AUDIODRIVER", "pulseaudio");
    options.environment.insert(options.environment.end(), alsoSet.begin(), alsoSet.end());
    options.directory = kFixtures;
    options.inputFromPipe = true;
    options.outputPath = (server.directory().path() / "output").string();
    options.errorsPath = (server.directory().path() / "errors").string();

    ProgramRun run;
    const std::size_t startSample = recording.samplesSoFar();
    {
        ChildProcess program(options);
        // The entry tone would follow the start tones straight away if the
        // entries were typed ahead: they come after 100 ms of silence.
        waitForSoundThenSilence(recording, startSample, kSinkRateHz / 10, std::chrono::milliseconds(3000));
        program.writeInput(kNormalRun);
        program.closeInput();
        run.status = program.waitExit(std::chrono::milliseconds(5000));
    }
    // The last tones leave the program a little before they leave the sink.
    recording.waitForSamples(recording.samplesSoFar() + kSinkRateHz * 3 / 10, std::chrono::milliseconds(2000));
    run.heard = recording.samplesFrom(startSample);
    run.output = contentsOf(options.outputPath);
    run.errors = contentsOf(options.errorsPath);
    return run;
}

TEST(SoundServerRun, TheTwelveStartTonesAreHeardWholeAndJoinedThroughPulseAudio) {
    PrivatePulseAudio server;
    ASSERT_TRUE(server.answers()) << "the private PulseAudio did not start (scripts/install-deps installs it)\n"
                                  << server.log();
    const SinkRecording recording(server);
    // Half a second of the sink's silence before the first run, so the recording is surely under way.
    ASSERT_TRUE(recording.waitForSamples(kSinkRateHz / 2, std::chrono::milliseconds(5000)))
        << "the sink's monitor was not recorded (parec, pactl: pulseaudio-utils)\n" << server.log();

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        const ProgramRun run = runAgainst(server, recording);
        // What must hold on every run, however busy the machine.
        ASSERT_TRUE(run.status) << "the run did not end";
        ASSERT_EQ(describeStatus(*run.status), "exit 0");
        EXPECT_EQ(run.errors, "") << "the program wrote on its standard error";
        const auto heard = bursts(run.heard, kSinkRateHz);
        ASSERT_FALSE(heard.empty()) << "nothing was heard\n" << server.log();
        const double amplitude = peakOf(heard[0]);

        // What a busy machine can upset: an underrun of the sound server cuts a
        // half cycle short, which reads as a stray pitch; and each start tone
        // whole, 17.16 ms, straight after the one before.
        const bool inOrder = soundsOnlyStartTonesInOrder(heard[0], kSinkRateHz, amplitude);
        const bool last = attempt == kAttempts;
        if ((inOrder && holdsTheStartTones(heard[0], kSinkRateHz, amplitude, 0.25, false)) || last) {
            EXPECT_TRUE(inOrder) << "the first sound heard is not the start tones in their order";
            holdsTheStartTones(heard[0], kSinkRateHz, amplitude, 0.25, true);
            return;
        }
    }
}

// The screen shows the time of day and the date: two runs a minute apart differ there alone.
std::string withoutTheClock(const std::string& output) {
    static const std::regex kClock("[0-9]{2}:[0-9]{2}(:[0-9]{2})?|[0-9]{2}-[0-9]{2}-[0-9]{2,4}");
    return std::regex_replace(output, kClock, "#");
}

// SDL2 is loaded when the speaker is made. A machine where it cannot be loaded, or
// is not what its name promises, gets the run it gets with no sound device:
// the same report, silent, with nothing said about it.
TEST(SoundServerRun, WithoutAUsableSdlTheRunGoesOnSilent) {
    PrivatePulseAudio server;
    ASSERT_TRUE(server.answers()) << server.log();
    const SinkRecording recording(server);
    ASSERT_TRUE(recording.waitForSamples(kSinkRateHz / 2, std::chrono::milliseconds(5000))) << server.log();

    std::string soundingOutput;
    for (const BrokenLibraryCase& library : brokenLibraryCases()) {
        SCOPED_TRACE(library.name);
        const BrokenLibrary sdl(tallyvox::platform::posix::kSdl2Soname, library.fault);
        const ProgramRun run = runAgainst(server, recording, sdl.environment());
        ASSERT_TRUE(run.status) << "the run did not end";
        EXPECT_EQ(describeStatus(*run.status), "exit 0");
        EXPECT_EQ(run.errors, "") << "the program wrote on its standard error";
        const bool heard = std::any_of(run.heard.begin(), run.heard.end(), [](std::int16_t s) { return s != 0; });
        if (library.fault == LibraryBreak::None) {
            EXPECT_TRUE(heard) << "the run with the system's SDL2 was not heard\n" << server.log();
            soundingOutput = run.output;
        } else {
            EXPECT_FALSE(heard) << "a run without SDL2 was heard";
            EXPECT_EQ(withoutTheClock(run.output), withoutTheClock(soundingOutput))
                << "the silent run differs from the one that sounds";
        }
    }
}

}  // namespace
}  // namespace tallyvox::testing
