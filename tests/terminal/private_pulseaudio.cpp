/*
 * Runs a PulseAudio server for a test and records what its sink plays. The server's constructor
 * lays out private folders, starts the process and polls its socket; later clients, the recorder
 * among them, start with the environment built there. A recording is a file that parec keeps
 * extending: its size tells how many samples have come, and the waiting functions poll that file.
 * A recording needs a server that already answers, since its constructor runs clients against it.
 */
#include "private_pulseaudio.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace tallyvox::testing {
namespace {

constexpr std::chrono::milliseconds kAnswerTimeout{5000};
constexpr std::chrono::milliseconds kClientTimeout{5000};

// Only a completed connect counts, since the socket file can exist before anybody listens on it.
// The copy stops one byte short of the zeroed array, which keeps the path terminated.
bool socketAnswers(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

std::string folder(const TempDirectory& directory, const std::string& name) {
    const auto path = directory.path() / name;
    std::filesystem::create_directories(path);
    chmod(path.c_str(), 0700);  // the runtime folder must be the user's alone
    return path.string();
}

}  // namespace

PrivatePulseAudio::PrivatePulseAudio() {
    const std::string socketPath = (directory_.path() / "native").string();
    // The same private folders for the server and its clients; nothing that
    // points at the machine's own sound or session bus is passed on.
    const EnvironmentChanges privateFolders = {
        {"HOME", folder(directory_, "home")},
        {"XDG_RUNTIME_DIR", folder(directory_, "runtime")},
        {"XDG_CONFIG_HOME", folder(directory_, "config")},
        {"PULSE_STATE_PATH", folder(directory_, "state")},
        {"PULSE_RUNTIME_PATH", folder(directory_, "runtime/pulse")},
        {"PULSE_CLIENTCONFIG", directory_.write("client.conf", "autospawn = no\n")},
        {"PULSE_SINK", ""},
        {"PULSE_SOURCE", ""},
        {"DBUS_SESSION_BUS_ADDRESS", ""},
    };
    // Copied before PULSE_SERVER is added because the two sides differ in it: a client gets this
    // socket's address, the server process an empty value.
    clientEnvironment_ = privateFolders;
    clientEnvironment_.emplace_back("PULSE_SERVER", "unix:" + socketPath);

    ChildOptions options;
    options.command = {
        "pulseaudio", "--daemonize=no", "-n",  // no configuration: only the modules below
        "--system=no", "--use-pid-file=no",
        "--exit-idle-time=-1", "--disallow-exit",  // it stays until it is killed, also as root
        "--realtime=no", "--high-priority=no",     // the same scheduling as root or not
        "--log-target=stderr", "--log-level=warning",
        "-L", "module-null-sink sink_name=" + sinkName() + " format=s16le rate=" + std::to_string(kSinkRateHz) +
            " channels=1",
        "-L", "module-native-protocol-unix socket=" + socketPath + " auth-anonymous=1",
    };
    options.environment = privateFolders;
    options.environment.emplace_back("PULSE_SERVER", "");
    options.errorsPath = (directory_.path() / "server.log").string();
    // Started once the folders and the log's path are set. Declared after directory_, server_ is
    // destroyed first, while the folders still exist.
    server_.emplace(options);

    const auto giveUp = std::chrono::steady_clock::now() + kAnswerTimeout;
    // An answer, the deadline or the server's own exit ends the loop. After the last two answers_
    // stays false and nothing is thrown, so a caller has to ask answers().
    while (!answers_ && std::chrono::steady_clock::now() < giveUp && !server_->waitExit(std::chrono::milliseconds(0))) {
        answers_ = socketAnswers(socketPath);
        if (!answers_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string PrivatePulseAudio::log() const {
    std::ifstream in(directory_.path() / "server.log");
    return "the server's log:\n" + std::string(std::istreambuf_iterator<char>(in), {});
}

void PrivatePulseAudio::kill() {
    if (server_) server_->stop(SIGKILL, kClientTimeout);
    answers_ = false;
}

bool PrivatePulseAudio::runClient(const std::vector<std::string>& command) const {
    ChildOptions options;
    options.command = command;
    options.environment = clientEnvironment_;
    ChildProcess client(options);
    const std::optional<int> status = client.waitExit(kClientTimeout);
    // A client still running at the timeout has no status and counts as failed.
    return status && describeStatus(*status) == "exit 0";
}

SinkRecording::SinkRecording(const PrivatePulseAudio& server)
    : path_((server.directory().path() / "monitor.raw").string()) {
    ChildOptions options;
    options.command = {"parec", "--device=" + PrivatePulseAudio::sinkName() + ".monitor", "--format=s16le",
                       "--rate=" + std::to_string(kSinkRateHz), "--channels=1", "--latency-msec=10"};
    options.environment = server.clientEnvironment();
    options.outputPath = path_;
    parec_.emplace(options);
    // An idle null sink renders two seconds ahead at a time, and a stream that
    // joins it is not played before that block has run out. Suspended and
    // resumed once the recording is attached, the sink starts its clock afresh
    // at the recording's short latency, and a program's stream plays at once.
    const auto giveUp = std::chrono::steady_clock::now() + kClientTimeout;
    // The pipe's status is that of grep, which succeeds once pactl lists a recording stream.
    // Suspending earlier would restart the sink before the recording is attached.
    while (std::chrono::steady_clock::now() < giveUp &&
           !server.runClient({"sh", "-c", "pactl list short source-outputs | grep -q ."})) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    server.runClient({"pactl", "suspend-sink", PrivatePulseAudio::sinkName(), "1"});
    server.runClient({"pactl", "suspend-sink", PrivatePulseAudio::sinkName(), "0"});
}

std::size_t SinkRecording::samplesSoFar() const {
    std::error_code error;
    const auto bytes = std::filesystem::file_size(path_, error);
    // A file that is not there yet counts as no samples, and a half-written sample is dropped:
    // 9601 bytes give 4800.
    return error ? 0 : std::size_t(bytes) / sizeof(std::int16_t);
}

bool SinkRecording::waitForSamples(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (samplesSoFar() < count) {
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<std::int16_t> SinkRecording::samplesFrom(std::size_t first) const {
    const std::size_t count = samplesSoFar();
    // Keeps the unsigned subtraction below from wrapping. With 4800 samples recorded and first at
    // 4000, 800 are read from byte 8000 on.
    if (count <= first) return {};
    std::vector<std::int16_t> samples(count - first);
    std::ifstream in(path_, std::ios::binary);
    in.seekg(std::streamoff(first * sizeof(std::int16_t)));
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(std::int16_t)));
    // Drops what the read did not deliver, so the vector's initial zeros cannot pass for recorded
    // silence.
    samples.resize(std::size_t(in.gcount()) / sizeof(std::int16_t));
    return samples;
}

bool waitForSoundThenSilence(const SinkRecording& recording, std::size_t first, std::size_t silentSamples,
                             std::chrono::milliseconds timeout) {
    const auto giveUp = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < giveUp) {
        const std::vector<std::int16_t> samples = recording.samplesFrom(first);
        const auto lastSound = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t s) { return s != 0; });
        // The distance from the back to the last non-zero sample is the closing silence. For 0, 5,
        // 0, 0, 0 it is 3: enough for silentSamples of 3, not of 4. Zeros alone never pass.
        if (lastSound != samples.rend() && std::size_t(lastSound - samples.rbegin()) >= silentSamples) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

double peakOf(std::span<const std::int16_t> wave) {
    int peak = 0;
    // Widened to int because the magnitude of -32768 does not fit in a signed 16-bit sample.
    for (const std::int16_t sample : wave) peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

}  // namespace tallyvox::testing
