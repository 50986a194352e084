// Decides when the console's cells are presented: at once before every wait
// for a key and at the end; while the program works, at most 60 frames a
// second; and after a key poll that found nothing, every change as its own
// frame, held for a 60th of a second, so a loop that writes and polls is seen
// one state per frame and costs almost no processor time.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace tallyvox::screen {

inline constexpr std::int64_t kFrameIntervalNs = 1'000'000'000 / 60;

class FramePacer {
public:
    FramePacer(platform::Display& display, platform::Clock& clock);

    // The frame changed: every change of the cells is told here, and counted.
    // Cheap when nothing is due.
    void changed(const platform::Frame& frame);
    // How many changes were told so far: two equal readings mean no cell changed between.
    std::uint64_t changes() const { return changes_; }
    // A write the display does not show (it went to a redirected standard
    // output). After a poll that found nothing it is held a frame's time like
    // a change, so a loop that writes and polls neither spins nor floods the output.
    void unshownWrite() {
        if (polling_) holdUnshownWrite();
    }
    // Nothing changed, but the program works on: true when a change made
    // before and not yet presented is due now, so a long stretch of writes
    // that change nothing does not leave an old picture standing. Inline and
    // cheap, as it runs for every item the scan reads.
    bool frameDueAfterWork() {
        if (!dirty_ || ++changesSinceClockRead_ < kChangesPerClockRead) return false;
        changesSinceClockRead_ = 0;
        return clock_.monotonicNs() - lastPresentNs_ >= kFrameIntervalNs;
    }
    // The same work without change `times` over, each time presenting what is
    // due, exactly as that many calls of frameDueAfterWork (and presentNow when
    // it is true) would: the clock is read at the same counts. For a run of
    // writes that change nothing, told at once.
    void workWithoutChange(std::uint64_t times, const platform::Frame& frame) {
        while (dirty_ && times > 0) {
            const unsigned toClockRead = kChangesPerClockRead - changesSinceClockRead_;
            if (times < toClockRead) {
                changesSinceClockRead_ += unsigned(times);
                return;
            }
            times -= toClockRead;
            changesSinceClockRead_ = 0;
            if (clock_.monotonicNs() - lastPresentNs_ >= kFrameIntervalNs) presentNow(frame);
        }
    }
    // Whether a write the display does not show is held like a frame (after
    // a poll that found nothing): such writes are told one by one.
    bool holdsUnshownWrites() const { return polling_; }
    // Presents the frame if anything changed since the last presenting.
    void presentNow(const platform::Frame& frame);
    // Something the frame shows changed outside the cells (the cursor's look).
    void invalidate() { dirty_ = true; }
    // The program may now poll for a long while without writing: what it wrote
    // before is shown at once, so a loop that only polls is not left looking at
    // an old frame.
    void pollFoundNothing(const platform::Frame& frame) {
        polling_ = true;
        presentNow(frame);
    }
    void pollFoundKey() { polling_ = false; }

private:
    // While the program works, the clock is read once every so many changes, so a
    // loop that writes many items pays almost nothing for its frames.
    static constexpr unsigned kChangesPerClockRead = 64;

    // Sleeps until a 60th of a second after the last frame.
    void holdFrame();
    void holdUnshownWrite();

    platform::Display& display_;
    platform::Clock& clock_;
    bool dirty_ = false;
    bool polling_ = false;
    unsigned changesSinceClockRead_ = 0;
    std::uint64_t changes_ = 0;
    std::int64_t lastPresentNs_ = 0;  // of the last frame, or of the last unshown write held like one
};

}  // namespace tallyvox::screen
