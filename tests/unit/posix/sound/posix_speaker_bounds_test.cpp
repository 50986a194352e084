// The speaker never holds the run for the sound device: an opening that does
// not end in time is given up, a close that does not end is left behind, a
// stalled stream is not closed at all, and a device given up is never started.
// The sound library's calls are stood in for by gates the test opens at its
// end, so every thread the speaker leaves behind ends with the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <thread>

#include "platform/posix/sound/posix_speaker.hpp"
#include "platform/posix/sound/tone_change_time.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::platform::posix {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Far beyond every bound of the speaker, far below a hang.
constexpr milliseconds kWellWithin{2000};
constexpr milliseconds kShortOpening{40};

// What became of an output; shared with it, since it may outlive the speaker.
struct OutputRecord {
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> closeBegun{false};
    std::atomic<bool> closed{false};
    std::atomic<bool> stoppedBeforeClose{false};
};

// Opened when the test ends, or earlier: whatever waits on it goes on.
class Gate {
public:
    Gate() : opened_(promise_.get_future().share()) {}
    ~Gate() { open(); }
    void open() {
        if (!isOpen_.exchange(true)) promise_.set_value();
    }
    std::shared_future<void> waiter() const { return opened_; }

private:
    std::promise<void> promise_;
    std::shared_future<void> opened_;
    std::atomic<bool> isOpen_{false};
};

class RecordedOutput : public AudioOutput {
public:
    RecordedOutput(std::shared_ptr<OutputRecord> record, std::shared_future<void> closeGate)
        : record_(std::move(record)), closeGate_(std::move(closeGate)) {}
    ~RecordedOutput() override {
        record_->stoppedBeforeClose = record_->stopped.load();
        record_->closeBegun = true;
        closeGate_.wait();
        record_->closed = true;
    }
    void start() override { record_->started = true; }
    void stop() override { record_->stopped = true; }

private:
    std::shared_ptr<OutputRecord> record_;
    std::shared_future<void> closeGate_;
};

std::shared_future<void> alreadyOpen() {
    std::promise<void> open;
    open.set_value();
    return open.get_future().share();
}

bool eventually(const std::atomic<bool>& flag) {
    const auto giveUp = Clock::now() + kWellWithin;
    while (!flag && Clock::now() < giveUp) std::this_thread::sleep_for(milliseconds(1));
    return flag;
}

milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(PosixSpeakerBounds, AnOpeningThatNeverEndsIsGivenUpAndTheRunEndsWithoutIt) {
    Gate opening;
    auto record = std::make_shared<OutputRecord>();
    Clock::time_point ended;
    {
        PosixSpeaker speaker(
            [waiter = opening.waiter(), record](SquareWaveRenderer&) -> std::unique_ptr<AudioOutput> {
                waiter.wait();
                return std::make_unique<RecordedOutput>(record, alreadyOpen());
            },
            kShortOpening);
        EXPECT_EQ(speaker.audioState(), AudioState::Opening);
        speaker.sound(2386);
        std::this_thread::sleep_for(kShortOpening * 2);
        EXPECT_EQ(speaker.audioState(), AudioState::Unavailable) << "the opening was not given up";
        speaker.silence();
        ended = Clock::now();
    }
    EXPECT_LT(since(ended), kWellWithin) << "the end waited for the opening";
    // The library returns at last, the speaker long gone: its device goes back unstarted.
    opening.open();
    ASSERT_TRUE(eventually(record->closed)) << "the late device was not given back";
    EXPECT_FALSE(record->started) << "a device given up was started";
}

// The sound library is kept quiet while it starts, but the standard error is
// the program's again once the opening is given up, whether or not it ends.
TEST(PosixSpeakerBounds, TheStandardErrorIsTheProgramsAgainAtTheOpeningLimit) {
    tallyvox::testing::TempDirectory directory;
    const std::string errorsPath = directory.write("stderr", "");
    std::fflush(stderr);
    const int savedFd = dup(STDERR_FILENO);
    const int errorsFd = open(errorsPath.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(errorsFd, 0);
    dup2(errorsFd, STDERR_FILENO);
    Gate opening;
    auto inTheLibrary = std::make_shared<std::atomic<bool>>(false);
    {
        PosixSpeaker speaker(
            [waiter = opening.waiter(), inTheLibrary](SquareWaveRenderer&) -> std::unique_ptr<AudioOutput> {
                *inTheLibrary = true;
                waiter.wait();
                return nullptr;
            },
            kShortOpening);
        EXPECT_TRUE(eventually(*inTheLibrary));
        std::fputs("while it opens\n", stderr);
        std::this_thread::sleep_for(kShortOpening * 3);
        std::fputs("once it is given up\n", stderr);
        std::fflush(stderr);
    }
    std::fflush(stderr);
    dup2(savedFd, STDERR_FILENO);
    close(savedFd);
    close(errorsFd);
    std::ifstream in(errorsPath);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, "once it is given up\n");
}

TEST(PosixSpeakerBounds, ADeviceThatOpensTooLateIsGivenBackUnstarted) {
    auto record = std::make_shared<OutputRecord>();
    PosixSpeaker speaker(
        [record](SquareWaveRenderer&) -> std::unique_ptr<AudioOutput> {
            std::this_thread::sleep_for(kShortOpening * 2);
            return std::make_unique<RecordedOutput>(record, alreadyOpen());
        },
        kShortOpening);
    ASSERT_TRUE(eventually(record->closed)) << "the late device was not given back";
    EXPECT_FALSE(record->started);
    EXPECT_EQ(speaker.audioState(), AudioState::Unavailable);
    speaker.sound(2386);  // silent, and it returns
}

TEST(PosixSpeakerBounds, ACloseThatNeverEndsIsLeftBehindOnceTheDeviceIsStopped) {
    Gate closing;
    auto record = std::make_shared<OutputRecord>();
    std::atomic<SquareWaveRenderer*> renderer{nullptr};
    Clock::time_point ending;
    {
        PosixSpeaker speaker([&, waiter = closing.waiter()](SquareWaveRenderer& r) -> std::unique_ptr<AudioOutput> {
            renderer = &r;
            return std::make_unique<RecordedOutput>(record, waiter);
        });
        const auto giveUp = Clock::now() + kWellWithin;
        while (speaker.audioState() == AudioState::Opening && Clock::now() < giveUp) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        ASSERT_EQ(speaker.audioState(), AudioState::Running);
        EXPECT_TRUE(record->started);
        // A stream that is being pulled from: the device is closed, not left open.
        std::array<std::int16_t, 240> samples{};
        renderer.load()->render(samples, monotonicNowNs());
        ending = Clock::now();
    }
    EXPECT_LT(since(ending), kWellWithin) << "the end waited for the close";
    EXPECT_TRUE(record->closeBegun) << "the device was not closed";
    EXPECT_TRUE(record->stoppedBeforeClose) << "closed while the renderer could still be called";
    EXPECT_FALSE(record->closed);
    closing.open();
    EXPECT_TRUE(eventually(record->closed));
}

TEST(PosixSpeakerBounds, AStreamThatStoppedPullingIsStoppedAndLeftOpen) {
    auto record = std::make_shared<OutputRecord>();
    Clock::time_point ending;
    {
        PosixSpeaker speaker([&](SquareWaveRenderer&) -> std::unique_ptr<AudioOutput> {
            return std::make_unique<RecordedOutput>(record, alreadyOpen());
        });
        const auto giveUp = Clock::now() + kWellWithin;
        while (speaker.audioState() == AudioState::Opening && Clock::now() < giveUp) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        ASSERT_EQ(speaker.audioState(), AudioState::Running);
        speaker.sound(2386);  // never rendered: the stream takes nothing
        speaker.silence();
        ending = Clock::now();
    }
    EXPECT_LT(since(ending), kWellWithin);
    EXPECT_TRUE(record->stopped);
    EXPECT_FALSE(record->closeBegun) << "a close that would wait on the stalled server was begun";
}

}  // namespace
}  // namespace tallyvox::platform::posix
