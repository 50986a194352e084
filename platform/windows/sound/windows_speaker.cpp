#include "platform/windows/sound/windows_speaker.hpp"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/windows/process/monotonic_clock.hpp"
#include "platform/windows/sound/square_wave.hpp"
#include "platform/windows/sound/tone_change_time.hpp"

namespace tallyvox::platform::windows {
namespace {

// Ten buffers of 10 ms each queued on the device: room for the sound
// system's own scheduling, which hands buffers back in bursts.
constexpr int kBufferSamples = 480;
constexpr int kBuffers = 10;
constexpr std::int64_t kBufferNs = std::int64_t(kBufferSamples) * 1'000'000'000 / kWaveSampleRateHz;
constexpr std::int64_t kQueuedNs = kBuffers * kBufferNs;
// The device takes its buffers back in bursts under some sound systems (Wine's
// among them): a change may reach the wave this long after its moment and
// still be placed exactly.
constexpr std::int64_t kLateChangeAllowanceNs = 15'000'000;
constexpr DWORD kWakeMs = 20;
// The wave is past the last change once it has rendered this much beyond it.
constexpr std::int64_t kPastLastChangeNs = 5'000'000;  // the sound thread looks at its buffers at least this often

std::int64_t toNs(std::chrono::milliseconds duration) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}

}  // namespace

// The sound thread keeps its own reference: when it is left behind in the
// sound system, the wave and the buffers it was handed stay valid.
struct WindowsSpeaker::Shared {
    explicit Shared(std::int64_t openByNs) : openByNs(openByNs) {}

    SquareWave wave{WaveSettings{.lateChangeAllowanceNs = kLateChangeAllowanceNs}};
    const std::int64_t openByNs;  // a device not open by then is given up
    std::atomic<AudioState> state{AudioState::Opening};
    std::atomic<bool> stopping{false};
    std::atomic<std::int64_t> lastBufferDoneNs{0};

    std::mutex mutex;
    std::condition_variable changed;
    bool openingEnded = false;  // guarded by mutex
    bool closed = false;        // guarded by mutex: the device given back, or never had

    HANDLE bufferDone = nullptr;
    HWAVEOUT device = nullptr;
    std::array<std::array<std::int16_t, kBufferSamples>, kBuffers> samples{};
    std::array<WAVEHDR, kBuffers> headers{};

    void endOpening(AudioState outcome) {
        std::lock_guard guard(mutex);
        state.store(outcome, std::memory_order_release);
        openingEnded = true;
        changed.notify_all();
    }
    void endClosing() {
        std::lock_guard guard(mutex);
        closed = true;
        changed.notify_all();
    }

    bool open() {
        bufferDone = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!bufferDone) return false;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = kWaveSampleRateHz;
        format.wBitsPerSample = 16;
        format.nBlockAlign = format.nChannels * format.wBitsPerSample / 8;
        format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
        if (::waveOutOpen(&device, WAVE_MAPPER, &format, DWORD_PTR(bufferDone), 0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            device = nullptr;
            return false;
        }
        for (int i = 0; i < kBuffers; ++i) {
            WAVEHDR& header = headers[std::size_t(i)];
            header.lpData = reinterpret_cast<LPSTR>(samples[std::size_t(i)].data());
            header.dwBufferLength = DWORD(kBufferSamples * sizeof(std::int16_t));
            if (::waveOutPrepareHeader(device, &header, sizeof header) != MMSYSERR_NOERROR) return false;
        }
        return true;
    }

    void fillAndQueue(WAVEHDR& header, std::size_t index, std::int64_t filledAtNs) {
        wave.render(samples[index], filledAtNs);
        header.dwFlags &= ~DWORD(WHDR_DONE);
        ::waveOutWrite(device, &header, sizeof header);
    }

    // Keeps every buffer queued until the speaker stops.
    void feed() {
        // Held until every buffer is queued: a device that starts on the first
        // one runs dry before the next comes, and the sound server plays a gap.
        // The first buffers are filled at once, and each is given the moment it
        // would have been filled at in the steady flow, a buffer apart: none of
        // them holds a moment still to come, whose changes are not made yet.
        ::waveOutPause(device);
        const std::int64_t startNs = monotonicNowNs();
        for (std::size_t i = 0; i < headers.size(); ++i) {
            fillAndQueue(headers[i], i, startNs - std::int64_t(headers.size() - 1 - i) * kBufferNs);
        }
        ::waveOutRestart(device);
        lastBufferDoneNs.store(monotonicNowNs(), std::memory_order_release);
        while (!stopping.load(std::memory_order_acquire)) {
            ::WaitForSingleObject(bufferDone, kWakeMs);
            for (std::size_t i = 0; i < headers.size(); ++i) {
                if ((headers[i].dwFlags & WHDR_DONE) == 0) continue;
                lastBufferDoneNs.store(monotonicNowNs(), std::memory_order_release);
                if (!stopping.load(std::memory_order_acquire)) fillAndQueue(headers[i], i, monotonicNowNs());
            }
        }
    }

    // Gives the device back: what it still holds is dropped.
    void close() {
        if (device) {
            ::waveOutReset(device);
            for (WAVEHDR& header : headers)
                if (header.dwFlags & WHDR_PREPARED) ::waveOutUnprepareHeader(device, &header, sizeof header);
            ::waveOutClose(device);
        }
        if (bufferDone) ::CloseHandle(bufferDone);
    }

    // The sound thread: opens the device, plays until the speaker stops, closes it.
    void run() {
        const bool opened = open();
        const bool inTime = monotonicNowNs() <= openByNs;
        if (opened && inTime) {
            endOpening(AudioState::Running);
            feed();
        } else {
            endOpening(AudioState::Unavailable);
        }
        close();
        endClosing();
    }
};

WindowsSpeaker::WindowsSpeaker()
    : shared_(std::make_shared<Shared>(monotonicNowNs() + toNs(kAudioOpeningLimit))) {
    std::thread([shared = shared_] { shared->run(); }).detach();
}

// The opening is waited for no longer than its limit, the last change no
// longer than the drain limit and the close no longer than its own; whatever
// is still inside the sound system then is left there.
WindowsSpeaker::~WindowsSpeaker() {
    Shared& shared = *shared_;
    std::unique_lock held(shared.mutex);
    shared.changed.wait_until(held, steadyTimePointAt(shared.openByNs), [&] { return shared.openingEnded; });
    const bool running = shared.openingEnded && shared.state.load(std::memory_order_acquire) == AudioState::Running;
    held.unlock();
    if (!running) {
        // A device that comes too late goes back without ever having played.
        shared.state.store(AudioState::Unavailable, std::memory_order_release);
        shared.stopping.store(true, std::memory_order_release);
        return;
    }
    // Until the device has played past the last change: the buffers it holds
    // reach from the moment it plays back to the last one rendered.
    const std::int64_t lastChangeNs = lastChangeNs_.load(std::memory_order_relaxed);
    const std::int64_t untilNs = lastChangeNs == 0 ? 0 : lastChangeNs + kPastLastChangeNs + kQueuedNs;
    const std::int64_t giveUpNs = monotonicNowNs() + toNs(kAudioDrainLimit);
    bool flowing = true;
    for (std::int64_t nowNs = monotonicNowNs(); shared.wave.renderedUpToNs() < untilNs && nowNs < giveUpNs;
         nowNs = monotonicNowNs()) {
        if (nowNs - shared.lastBufferDoneNs.load(std::memory_order_acquire) > toNs(kAudioStallLimit)) {
            flowing = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    shared.stopping.store(true, std::memory_order_release);
    if (!flowing) return;  // a device that takes nothing would hold its close as long as it stalls
    held.lock();
    shared.changed.wait_for(held, kAudioCloseLimit, [&] { return shared.closed; });
}

AudioState WindowsSpeaker::audioState() const {
    const AudioState state = shared_->state.load(std::memory_order_acquire);
    if (state == AudioState::Opening && monotonicNowNs() > shared_->openByNs) return AudioState::Unavailable;
    return state;
}

void WindowsSpeaker::sound(std::uint16_t divisor) { change(true, divisor); }

void WindowsSpeaker::silence() { change(false, 0); }

// Changes made while the device opens wait in the wave: it plays them late but whole.
void WindowsSpeaker::change(bool on, std::uint16_t divisor) {
    if (audioState() == AudioState::Unavailable) return;
    const std::int64_t timeNs = toneChangeTimeNs();
    shared_->wave.push(ToneChange{timeNs, divisor, on});
    lastChangeNs_.store(timeNs, std::memory_order_relaxed);
}

}  // namespace tallyvox::platform::windows
