// tallyvox.exe's own start tones under Wine, as a user with a sound card meets
// them: a whole View run with its entries typed on a pipe, Wine's waveOut
// taking the tones to a private PulseAudio whose null sink is recorded, the
// tones read back as the Linux build's are.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "terminal/private_pulseaudio.hpp"
#include "unit/posix/start_tones_check.hpp"
#include "wine_prefix.hpp"

namespace tallyvox::testing {
namespace {

using platform::posix::testing::bursts;
using platform::posix::testing::holdsTheStartTones;
using platform::posix::testing::soundsOnlyStartTonesInOrder;

const std::string kFixtures = std::string(TALLYVOX_SOURCE_DIR) + "/tests/fixtures/terminal";
constexpr std::string_view kNormalRun = "CALLERS.TXT\r08-01-90\rV\r";
// A busy machine can hold up Wine, the sound server or the recording: a run
// whose timing came out wrong is made again, this many times at most.
constexpr int kAttempts = 6;

TEST(SoundWholeRun, TallyvoxExeSoundsTheTwelveStartTonesWholeAndJoined) {
    WinePrefix prefix;
    ASSERT_TRUE(prefix.ready()) << "the Wine prefix was not made (scripts/install-deps --windows)";
    PrivatePulseAudio server;
    ASSERT_TRUE(server.answers()) << "the private PulseAudio did not start\n" << server.log();
    const SinkRecording recording(server);
    ASSERT_TRUE(recording.waitForSamples(kSinkRateHz / 2, std::chrono::milliseconds(5000))) << server.log();

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        ChildOptions options;
        options.command = {TALLYVOX_WINE, TALLYVOX_WINDOWS_BINARY};
        options.environment = prefix.environment();
        const EnvironmentChanges& client = server.clientEnvironment();
        options.environment.insert(options.environment.end(), client.begin(), client.end());
        options.directory = kFixtures;
        options.inputFromPipe = true;
        options.outputPath = (prefix.folder().path() / "output").string();
        options.errorsPath = (prefix.folder().path() / "errors").string();
        const std::size_t startSample = recording.samplesSoFar();
        std::optional<int> status;
        {
            ChildProcess program(options);
            // The entry tone would follow the start tones straight away if the
            // entries were typed ahead: they come after 100 ms of silence.
            waitForSoundThenSilence(recording, startSample, kSinkRateHz / 10, std::chrono::milliseconds(60000));
            program.writeInput(kNormalRun);
            program.closeInput();
            status = program.waitExit(std::chrono::milliseconds(30000));
        }
        ASSERT_TRUE(status) << "tallyvox.exe did not end";
        ASSERT_EQ(describeStatus(*status), "exit 0");
        std::ifstream errors(options.errorsPath, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "") << "it wrote on its standard error";
        // The last tones leave the program a little before they leave the sink.
        recording.waitForSamples(recording.samplesSoFar() + kSinkRateHz * 3 / 10, std::chrono::milliseconds(2000));
        const std::vector<std::int16_t> heardSamples = recording.samplesFrom(startSample);
        const auto heard = bursts(heardSamples, kSinkRateHz);
        ASSERT_FALSE(heard.empty()) << "nothing was heard\n" << server.log();
        const double amplitude = peakOf(heard[0]);
        const bool inOrder = soundsOnlyStartTonesInOrder(heard[0], kSinkRateHz, amplitude);
        const bool last = attempt == kAttempts;
        if ((inOrder && holdsTheStartTones(heard[0], kSinkRateHz, amplitude, 0.25, false)) || last) {
            EXPECT_TRUE(inOrder) << "the first sound heard is not the start tones in their order";
            holdsTheStartTones(heard[0], kSinkRateHz, amplitude, 0.25, true);
            return;
        }
    }
}

}  // namespace
}  // namespace tallyvox::testing
