#include "platform/posix/sound/posix_speaker.hpp"

#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/posix/process/signal_free_thread.hpp"
#include "platform/posix/sound/bounded_close.hpp"
#include "platform/posix/sound/quiet_standard_error.hpp"
#include "platform/posix/sound/sdl_audio_output.hpp"
#include "platform/posix/sound/sdl_functions.hpp"
#include "platform/posix/sound/sound_server_lookup.hpp"
#include "platform/posix/sound/tone_change_time.hpp"

namespace tallyvox::platform::posix {
namespace {

// What the device still holds of the last change once the renderer is past it.
constexpr std::int64_t kDeviceBufferNs = 20'000'000;

std::int64_t toNs(std::chrono::milliseconds duration) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

// The environment is read by the opening thread: it is changed before that starts.
// The sound library is loaded here too, before any tone, as if it came with
// the program's start: loaded on the opening thread, it makes the device open
// while the start tones are already being made, and the first of them is
// heard cut short.
AudioOutputOpener sdlOpenerOfExistingServers() {
    nameExistingSoundServers();
    setSdlAudioHints();
    sdlFunctions();
    return openSdlAudioOutput;
}

}  // namespace

// The opening thread keeps its own reference: when it is left behind in the
// sound library, the queue and the renderer it was handed stay valid.
struct PosixSpeaker::Shared {
    explicit Shared(std::int64_t openByNs) : openByNs(openByNs) {}

    ToneChangeQueue changes;
    SquareWaveRenderer renderer{changes};
    const std::int64_t openByNs;  // a device not open by then is given up
    std::atomic<AudioState> state{AudioState::Opening};

    std::mutex mutex;
    std::condition_variable openingEnded;
    bool openerDone = false;                     // guarded by mutex
    std::unique_ptr<AudioOutput> output;         // guarded by mutex; there while Running
    std::unique_ptr<QuietStandardError> quiet;   // guarded by mutex; while the library starts

    // Pre: mutex held.
    void quietWhileOpening() {
        if (state.load(std::memory_order_acquire) == AudioState::Opening) quiet = std::make_unique<QuietStandardError>();
    }

    // Pre: mutex held.
    void giveUpOpening() {
        if (openerDone) return;
        state.store(AudioState::Unavailable, std::memory_order_release);
        quiet.reset();
    }
};

PosixSpeaker::PosixSpeaker() : PosixSpeaker(sdlOpenerOfExistingServers()) {}

PosixSpeaker::PosixSpeaker(AudioOutputOpener openOutput, std::chrono::milliseconds openingLimit)
    : shared_(std::make_shared<Shared>(monotonicNowNs() + toNs(openingLimit))) {
    try {
        opener_ = startSignalFreeThread([shared = shared_, open = std::move(openOutput)] {
            {
                std::lock_guard guard(shared->mutex);
                shared->quietWhileOpening();
            }
            std::unique_ptr<AudioOutput> output = open(shared->renderer);
            bool keep = false;
            {
                std::lock_guard guard(shared->mutex);
                keep = output && monotonicNowNs() <= shared->openByNs &&
                       shared->state.load(std::memory_order_acquire) == AudioState::Opening;
            }
            // Started outside the lock that the give-up waits on: a start
            // that blocks in the sound library holds no one else up.
            if (keep) output->start();
            {
                std::lock_guard guard(shared->mutex);
                if (keep && shared->state.load(std::memory_order_acquire) == AudioState::Opening) {
                    shared->output = std::move(output);
                    shared->state.store(AudioState::Running, std::memory_order_release);
                } else {
                    shared->state.store(AudioState::Unavailable, std::memory_order_release);
                }
                shared->quiet.reset();
                shared->openerDone = true;
            }
            shared->openingEnded.notify_all();
            // A device that came too late goes back, stopped first if it was started.
            if (output && keep && !stopWithin(*output, kAudioStopLimit)) {
                leaveOpen(std::move(output));
                return;
            }
            closeWithin(std::move(output), kAudioCloseLimit);
        });
    } catch (const std::system_error&) {
        // No thread to open the device on: silence, as with no sound card.
        std::lock_guard guard(shared_->mutex);
        shared_->state.store(AudioState::Unavailable, std::memory_order_release);
        shared_->openerDone = true;
        return;
    }
    // At the limit the opening is given up, and the standard error is the
    // program's again, whether or not the sound library ever returns.
    try {
        givingUp_ = startSignalFreeThread([shared = shared_] {
            std::unique_lock held(shared->mutex);
            shared->openingEnded.wait_until(held, steadyTimePointAt(shared->openByNs),
                                            [&] { return shared->openerDone; });
            shared->giveUpOpening();
        });
    } catch (const std::system_error&) {
        // No thread for the limit: the opening is given up now, as with no
        // sound card, and the opener, which keeps its own reference, is left
        // to end on its own.
        {
            std::lock_guard guard(shared_->mutex);
            shared_->giveUpOpening();
        }
        opener_.detach();
    }
}

// The terminal is restored before this runs. The opening is waited for no
// longer than its limit, the last change no longer than the drain limit, the
// pause and the close no longer than their own; whatever is still inside the
// sound library then is left there, and the process ends without it.
PosixSpeaker::~PosixSpeaker() {
    if (givingUp_.joinable()) givingUp_.join();  // by the opening limit at the latest
    std::unique_ptr<AudioOutput> output;
    bool openerDone = false;
    {
        std::lock_guard guard(shared_->mutex);
        openerDone = shared_->openerDone;
        output = std::move(shared_->output);
    }
    if (opener_.joinable()) {
        if (openerDone) {
            opener_.join();  // it is past the sound library but for a bounded pause and close
        } else {
            opener_.detach();
        }
    }
    if (!output) return;
    const bool flowing = waitForLastChangeToPlay();
    if (!stopWithin(*output, kAudioStopLimit) || !flowing) {
        leaveOpen(std::move(output));
        return;
    }
    QuietStandardError quiet;
    closeWithin(std::move(output), kAudioCloseLimit);
}

AudioState PosixSpeaker::audioState() const { return shared_->state.load(std::memory_order_acquire); }

void PosixSpeaker::sound(std::uint16_t divisor) { change(true, divisor); }

void PosixSpeaker::silence() { change(false, 0); }

// Changes made while the device opens wait in the queue: the renderer plays
// them late but whole. With no device at all there is no one to take them.
void PosixSpeaker::change(bool on, std::uint16_t divisor) {
    if (audioState() == AudioState::Unavailable) return;
    const std::int64_t timeNs = toneChangeTimeNs();
    shared_->changes.push(ToneChange{timeNs, divisor, on});
    lastChangeNs_.store(timeNs, std::memory_order_relaxed);
}

// Until the renderer is past the last change and the device has had time to
// play it; a stream that has stopped calling the renderer plays nothing more.
// False when that is why the wait ended.
bool PosixSpeaker::waitForLastChangeToPlay() const {
    const SquareWaveRenderer& renderer = shared_->renderer;
    const std::int64_t untilNs = lastChangeNs_.load(std::memory_order_relaxed) + kDeviceBufferNs;
    const std::int64_t giveUpNs = monotonicNowNs() + toNs(kAudioDrainLimit);
    for (std::int64_t nowNs = monotonicNowNs(); renderer.renderedUpToNs() < untilNs && nowNs < giveUpNs;
         nowNs = monotonicNowNs()) {
        if (nowNs - renderer.lastCalledAtNs() > toNs(kAudioStallLimit)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tallyvox::platform::posix
