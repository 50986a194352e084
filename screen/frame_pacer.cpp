#include "screen/frame_pacer.hpp"

namespace tallyvox::screen {
namespace {

// While the program works, the clock is read once every so many changes, so a
// loop that writes many items pays almost nothing for its frames.
constexpr unsigned kChangesPerClockRead = 64;

}  // namespace

FramePacer::FramePacer(platform::Display& display, platform::Clock& clock) : display_(display), clock_(clock) {}

void FramePacer::changed(const platform::Frame& frame) {
    dirty_ = true;
    if (polling_) {
        // After a poll that found nothing, every change is a frame of its own, held a 60th of a second.
        holdFrame();
        presentNow(frame);
        return;
    }
    presentIfDue(frame);
}

void FramePacer::unshownWrite() {
    if (!polling_) return;
    holdFrame();
    lastPresentNs_ = clock_.monotonicNs();
}

void FramePacer::holdFrame() {
    const std::int64_t due = lastPresentNs_ + kFrameIntervalNs;
    if (clock_.monotonicNs() < due) clock_.sleepUntilNs(due);
}

void FramePacer::presentIfDue(const platform::Frame& frame) {
    if (++changesSinceClockRead_ < kChangesPerClockRead) return;
    changesSinceClockRead_ = 0;
    if (clock_.monotonicNs() - lastPresentNs_ >= kFrameIntervalNs) presentNow(frame);
}

void FramePacer::presentNow(const platform::Frame& frame) {
    if (!dirty_) return;
    display_.present(frame);
    dirty_ = false;
    changesSinceClockRead_ = 0;
    lastPresentNs_ = clock_.monotonicNs();
}

}  // namespace tallyvox::screen
