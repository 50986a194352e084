// The Windows speaker and tone timer under Wine, as a user with a sound card
// meets them: a Windows program plays the twelve start tones through the
// console's tone engine, Wine's waveOut takes them to a private PulseAudio
// whose null sink is recorded, and the tones are read back from the recording
// as the Linux build's are. Without a sound server the same run is silent,
// and it ends as soon.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <cstdio>
#include <regex>

#include "terminal/private_pulseaudio.hpp"
#include "terminal/silent_server.hpp"
#include "unit/posix/start_tones_check.hpp"
#include "wine_prefix.hpp"

namespace tallyvox::testing {
namespace {

using platform::posix::testing::bursts;
using platform::posix::testing::holdsTheStartTones;
using platform::posix::testing::periodsToMs;
using platform::posix::testing::soundsOnlyStartTonesInOrder;

constexpr std::chrono::seconds kRunBound{90};
// A busy machine can hold up Wine, the sound server or the recording: a run
// whose timing came out wrong is made again, this many times at most.
constexpr int kAttempts = 6;
// The twelve tones take 120 tone-timer periods.
const double kStartTonesMs = periodsToMs(120);

struct ProbeAccount {
    std::string state;
    int tonesMs = -1;
    int endedMs = -1;
};

// The probe's account, printed as the run's figures.
ProbeAccount accountOf(const std::string& output) {
    static const std::regex kAccount(R"(state (\w+)\ntones (\d+)\nended (\d+)\n)");
    std::smatch match;
    if (!std::regex_match(output, match, kAccount)) return {};
    const ProbeAccount account{match[1], std::stoi(match[2]), std::stoi(match[3])};
    std::printf("speaker %s, the start tones took %d ms, the speaker's end %d ms\n", account.state.c_str(),
                account.tonesMs, account.endedMs);
    return account;
}

// Wine's own start in a prefix plays nothing: the recording is read from the
// run of the program on.
TEST(SoundStartTonesRun, TheTwelveStartTonesAreHeardWholeAndJoinedThroughWaveOut) {
    WinePrefix prefix;
    ASSERT_TRUE(prefix.ready()) << "the Wine prefix was not made (scripts/install-deps --windows)";
    PrivatePulseAudio server;
    ASSERT_TRUE(server.answers()) << "the private PulseAudio did not start\n" << server.log();
    const SinkRecording recording(server);
    ASSERT_TRUE(recording.waitForSamples(kSinkRateHz / 2, std::chrono::milliseconds(5000))) << server.log();

    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt));
        const std::size_t startSample = recording.samplesSoFar();
        const WinePrefix::Run run = prefix.run({TALLYVOX_SOUND_PROBE}, server.clientEnvironment(), kRunBound);
        ASSERT_TRUE(run.status) << "the program did not end";
        const ProbeAccount account = accountOf(run.output);
        ASSERT_EQ(account.state, "Running") << run.output;
        // The speaker's end waits for the last tone to leave, a bound at most.
        EXPECT_LE(account.endedMs, 350 + 150 + 100) << "the speaker held the end of the run";
        // The last tones leave the program a little before they leave the sink.
        recording.waitForSamples(recording.samplesSoFar() + kSinkRateHz * 3 / 10, std::chrono::milliseconds(2000));
        const std::vector<std::int16_t> heardSamples = recording.samplesFrom(startSample);
        const auto heard = bursts(heardSamples, kSinkRateHz);
        ASSERT_FALSE(heard.empty()) << "nothing was heard\n" << server.log();
        const double amplitude = peakOf(heard[0]);
        const bool inOrder = soundsOnlyStartTonesInOrder(heard[0], kSinkRateHz, amplitude);
        const bool last = attempt == kAttempts;
        if ((inOrder && holdsTheStartTones(heard[0], kSinkRateHz, amplitude, 0.25, false)) || last) {
            EXPECT_EQ(heard.size(), 1u) << "more than the start tones were heard";
            EXPECT_TRUE(inOrder) << "the first sound heard is not the start tones in their order";
            holdsTheStartTones(heard[0], kSinkRateHz, amplitude, 0.25, true);
            return;
        }
    }
}

// No sound server to be had, or one that never answers: the speaker is
// silent, the tones take their time all the same, and neither the speaker's
// end nor the program's waits on the server. The program's whole run (Wine's
// start included) is held against the run with no server at all.
TEST(SoundStartTonesRun, WithoutASoundServerTheTonesKeepTheirTimeSilently) {
    WinePrefix prefix;
    ASSERT_TRUE(prefix.ready()) << "the Wine prefix was not made (scripts/install-deps --windows)";
    const TempDirectory folder;
    const SilentServer silent(folder.path() / "silent");
    ASSERT_TRUE(silent.listening());
    // Wine's own start varies by a second or so on a busy machine.
    constexpr std::chrono::milliseconds kWholeRunSlack{2500};
    struct Case {
        const char* name;
        std::string server;
    };
    const Case cases[] = {
        {"no sound server", "unix:" + (folder.path() / "no-server").string()},
        {"a sound server that never answers", silent.address()},
    };
    std::optional<std::chrono::milliseconds> withoutServer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EnvironmentChanges environment = {
            {"PULSE_SERVER", c.server},
            {"PULSE_CLIENTCONFIG", folder.write("client.conf", "autospawn = no\n")},
            {"XDG_RUNTIME_DIR", folder.path().string()},
            {"HOME", folder.path().string()},
            {"DBUS_SESSION_BUS_ADDRESS", ""},
        };
        const WinePrefix::Run run = prefix.run({TALLYVOX_SOUND_PROBE}, environment, kRunBound);
        ASSERT_TRUE(run.status) << "the program did not end";
        const ProbeAccount account = accountOf(run.output);
        ASSERT_NE(account.tonesMs, -1) << run.output;
        EXPECT_NE(account.state, "Running") << "a device opened with no sound server";
        EXPECT_GE(account.tonesMs, kStartTonesMs - 2) << "the silent tones did not take their time";
        EXPECT_LE(account.endedMs, 350 + 150 + 100) << "the speaker held the end of the run";
        std::printf("%s: the whole run under Wine took %lld ms\n", c.name, static_cast<long long>(run.took.count()));
        if (!withoutServer) {
            withoutServer = run.took;
        } else {
            EXPECT_LE(run.took, *withoutServer + kWholeRunSlack) << "the server held the program's end";
        }
    }
}

}  // namespace
}  // namespace tallyvox::testing
