// The bounded queue between the tone timer (and the program thread) and the
// audio callback. The callback side never blocks and never allocates.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/sound/tone_change.hpp"

namespace tallyvox::platform::posix {

using sound::ToneChange;

// Single consumer (the audio callback), any number of producers (serialized
// here by a mutex the consumer never takes). When the consumer falls so far
// behind that the ring is full, the newest state is kept aside instead of
// being lost, so a tone can never be left sounding.
class ToneChangeQueue final : public sound::ToneChangeSource {
public:
    static constexpr std::size_t kCapacity = 1024;  // 1.7 s of changes at one a tick
    static_assert((kCapacity & (kCapacity - 1)) == 0, "the ring indexes by masking");

    // Producer side. A change never goes before the one pushed ahead of it.
    void push(ToneChange change) {
        std::lock_guard guard(producerMutex_);
        if (change.timeNs < lastPushedNs_) change.timeNs = lastPushedNs_;
        lastPushedNs_ = change.timeNs;
        if (spilling_ && spill_.load(std::memory_order_acquire) == kNoSpill) spilling_ = false;
        if (!spilling_) {
            const std::size_t tail = tail_.load(std::memory_order_relaxed);
            if (tail - head_.load(std::memory_order_acquire) < kCapacity) {
                ring_[tail & (kCapacity - 1)] = change;
                tail_.store(tail + 1, std::memory_order_release);
                return;
            }
            spilling_ = true;
        }
        spill_.store(packState(change), std::memory_order_release);
    }

    // Consumer side: the oldest change, or nullptr.
    const ToneChange* front() const override {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return nullptr;
        return &ring_[head & (kCapacity - 1)];
    }
    // Pre: front() gave a change.
    void pop() override { head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Consumer side, once the ring is empty: the newest state kept aside while
    // the ring was full (its time is lost; it applies at once), if any.
    bool takeSpill(ToneChange& change) override {
        const std::uint32_t packed = spill_.exchange(kNoSpill, std::memory_order_acq_rel);
        if (packed == kNoSpill) return false;
        change = ToneChange{0, std::uint16_t(packed & 0xFFFF), (packed & kOnBit) != 0};
        return true;
    }

private:
    static constexpr std::uint32_t kNoSpill = 0;
    static constexpr std::uint32_t kPresentBit = 1u << 16;
    static constexpr std::uint32_t kOnBit = 1u << 17;
    static std::uint32_t packState(const ToneChange& change) {
        return kPresentBit | (change.on ? kOnBit : 0) | change.divisor;
    }

    std::array<ToneChange, kCapacity> ring_{};
    std::atomic<std::size_t> head_{0};  // written by the consumer
    std::atomic<std::size_t> tail_{0};  // written by the producers
    std::atomic<std::uint32_t> spill_{kNoSpill};
    std::mutex producerMutex_;
    bool spilling_ = false;          // guarded by producerMutex_
    std::int64_t lastPushedNs_ = 0;  // guarded by producerMutex_
};

}  // namespace tallyvox::platform::posix
