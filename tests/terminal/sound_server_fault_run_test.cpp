// The real program in a pseudo-terminal against a sound server in trouble, as
// a scripted run, a run over ssh or a laptop whose desktop suspended the sink
// meets it. Whatever the server does, the run ends soon after its last tone,
// with its own exit code, the terminal as it was found and no process of its
// own left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "private_pulseaudio.hpp"
#include "pty_session.hpp"
#include "silent_server.hpp"

namespace tallyvox::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kFixtures = std::string(TALLYVOX_FIXTURES_DIR) + "/terminal";
constexpr std::string_view kNormalRun = "CALLERS.TXT\r08-01-90\rV\r";
// The run's end after its last tone, whatever the sound server does. The
// same run with no sound ends with its last tone: it is the measure.
constexpr milliseconds kEndBound{1000};

// The processes, other than this test's, whose environment holds the variable.
std::vector<pid_t> processesWith(const std::string& variable) {
    std::vector<pid_t> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream in(it->path() / "environ", std::ios::binary);
        const std::string environment((std::istreambuf_iterator<char>(in)), {});
        if (environment.find(variable) != std::string::npos && std::stoi(name) != getpid()) found.push_back(std::stoi(name));
    }
    return found;
}

bool waitForSound(const SinkRecording& recording, std::size_t first, milliseconds timeout) {
    const auto giveUp = Clock::now() + timeout;
    while (Clock::now() < giveUp) {
        const std::vector<std::int16_t> samples = recording.samplesFrom(first);
        if (std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; })) return true;
        std::this_thread::sleep_for(milliseconds(2));
    }
    return false;
}

// One fault of the sound server: made before the run, and at the first sound
// the sink plays, when the row needs a moment inside the tones.
struct ServerFault {
    std::string name;
    std::function<bool(PrivatePulseAudio&, const SilentServer&, EnvironmentChanges&)> before;
    std::function<void(PrivatePulseAudio&)> atFirstSound;
    bool opensAStream = true;  // the program's stream reaches the server
};

// A named pipe the sink writes into, filled up front and never read.
bool fillPipe(const std::filesystem::path& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string block(4096, '\0');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    const bool full = errno == EAGAIN;
    close(fd);  // the sink keeps the pipe open, and its bytes in it
    return full;
}

const std::vector<ServerFault>& serverFaults() {
    static const std::vector<ServerFault> faults = {
        {"a suspended sink",
         [](PrivatePulseAudio& server, const SilentServer&, EnvironmentChanges&) {
             return server.runClient({"pactl", "suspend-sink", PrivatePulseAudio::sinkName(), "1"});
         },
         {}},
        {"a sink whose stream nobody reads",
         [](PrivatePulseAudio& server, const SilentServer&, EnvironmentChanges& environment) {
             const auto pipe = server.directory().path() / "unread.fifo";
             const bool loaded = server.runClient({"pactl", "load-module", "module-pipe-sink",
                                                   "file=" + pipe.string(), "sink_name=unread", "format=s16le",
                                                   "rate=48000", "channels=1"});
             environment.emplace_back("PULSE_SINK", "unread");
             return loaded && fillPipe(pipe);
         },
         {}},
        {"a server that takes the connection and never answers",
         [](PrivatePulseAudio&, const SilentServer& silent, EnvironmentChanges& environment) {
             environment.emplace_back("PULSE_SERVER", silent.address());
             return silent.listening();
         },
         {},
         false},
        {"the server killed in the middle of the tones",
         [](PrivatePulseAudio&, const SilentServer&, EnvironmentChanges&) { return true; },
         [](PrivatePulseAudio& server) { server.kill(); }},
    };
    return faults;
}

struct FaultRun {
    std::optional<int> status;
    milliseconds keysToEnd{};  // from the entries typed to the end of the process
    std::string modesChanged;
    bool cursorVisible = false;
    bool penIsDefault = false;
    std::size_t processesLeft = 0;
};

// The pseudo-terminal sets every variable it is given: the ones a private
// server's client has cleared are left out instead.
EnvironmentChanges withoutCleared(const EnvironmentChanges& environment) {
    EnvironmentChanges set;
    for (const auto& each : environment) {
        if (!each.second.empty()) set.push_back(each);
    }
    return set;
}

bool programStreamIsThere(const PrivatePulseAudio& server) {
    const auto giveUp = Clock::now() + milliseconds(3000);
    while (Clock::now() < giveUp) {
        if (server.runClient({"sh", "-c", "pactl list short sink-inputs | grep -q ."})) return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

// One whole run typed in the terminal once the form waits for the file name;
// before that, whatever the row does inside the start tones.
FaultRun runTyped(EnvironmentChanges environment, const std::function<void()>& duringTheStart = {}) {
    const std::string markerName = "TALLYVOX_SOUND_FAULT_RUN";
    const std::string markerValue =
        std::to_string(getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count());
    environment.emplace_back(markerName, markerValue);
    PtyOptions options;
    options.directory = kFixtures;
    options.environment = withoutCleared(environment);

    FaultRun run;
    PtySession terminal(options);
    if (duringTheStart) duringTheStart();
    if (!terminal.waitUntil([&] {
            return terminal.cursorVisible() && terminal.cursorRow() == 11 && terminal.cursorColumn() == 56;
        })) {
        ADD_FAILURE() << "the form was not shown: " << terminal.rowText(11);
        return run;
    }
    terminal.send(kNormalRun);
    const auto typed = Clock::now();
    run.status = terminal.waitExit(milliseconds(10000));
    run.keysToEnd = std::chrono::duration_cast<milliseconds>(Clock::now() - typed);
    const std::vector<pid_t> leftBehind = processesWith(markerName + "=" + markerValue);
    for (const pid_t pid : leftBehind) kill(pid, SIGKILL);
    run.processesLeft = leftBehind.size();
    run.modesChanged = modesDifference(terminal.modesBefore(), terminal.modesNow());
    run.cursorVisible = terminal.cursorVisible();
    run.penIsDefault = terminal.penIsDefault();
    return run;
}

TEST(SoundServerFaultRun, WhateverTheServerDoesTheRunEndsSoonAfterItsLastTone) {
    // The same run with no sound at all ends as its last tone does.
    const FaultRun silent = runTyped({{"SDL_AUDIODRIVER", "dummy"}});
    ASSERT_TRUE(silent.status) << "the silent run did not end";

    for (const ServerFault& fault : serverFaults()) {
        SCOPED_TRACE(fault.name);
        PrivatePulseAudio server;
        ASSERT_TRUE(server.answers()) << "the private PulseAudio did not start\n" << server.log();
        std::optional<SinkRecording> recording;
        if (fault.atFirstSound) {
            recording.emplace(server);
            ASSERT_TRUE(recording->waitForSamples(kSinkRateHz / 2, milliseconds(5000))) << server.log();
        }
        EnvironmentChanges environment = server.clientEnvironment();
        environment.emplace_back("SDL_AUDIODRIVER", "pulseaudio");
        const SilentServer silentServer(server.directory().path() / "silent");
        ASSERT_TRUE(fault.before(server, silentServer, environment)) << server.log();

        bool faultMet = false;
        const std::size_t startSample = recording ? recording->samplesSoFar() : 0;
        const FaultRun run = runTyped(environment, [&] {
            if (fault.atFirstSound) {
                faultMet = waitForSound(*recording, startSample, milliseconds(3000));
                fault.atFirstSound(server);
            } else {
                faultMet = !fault.opensAStream || programStreamIsThere(server);
            }
        });
        EXPECT_TRUE(faultMet) << "the program's stream never met the fault";

        if (!run.status) {
            ADD_FAILURE() << "the run did not end";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << *run.status;
        const milliseconds late = run.keysToEnd - silent.keysToEnd;
        EXPECT_LE(late, kEndBound) << "the run ended " << late.count() << " ms after its last tone";
        std::printf("%s: ended %lld ms after the silent run did\n", fault.name.c_str(),
                    static_cast<long long>(late.count()));
        EXPECT_EQ(run.modesChanged, "");
        EXPECT_TRUE(run.cursorVisible);
        EXPECT_TRUE(run.penIsDefault);
        EXPECT_EQ(run.processesLeft, 0u) << "processes of the run were left running";
    }
}

}  // namespace
}  // namespace tallyvox::testing
