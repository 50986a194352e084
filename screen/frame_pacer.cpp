#include "screen/frame_pacer.hpp"

namespace tallyvox::screen {

FramePacer::FramePacer(platform::Display& display, platform::Clock& clock) : display_(display), clock_(clock) {}

void FramePacer::changed(const platform::Frame& frame) {
    ++changes_;
    dirty_ = true;
    if (polling_) {
        // After a poll that found nothing, every change is a frame of its own, held a 60th of a second.
        holdFrame();
        presentNow(frame);
        return;
    }
    if (frameDueAfterWork()) presentNow(frame);
}

void FramePacer::holdUnshownWrite() {
    holdFrame();
    lastPresentNs_ = clock_.monotonicNs();
}

void FramePacer::holdFrame() {
    const std::int64_t due = lastPresentNs_ + kFrameIntervalNs;
    if (clock_.monotonicNs() < due) clock_.sleepUntilNs(due);
}

void FramePacer::presentNow(const platform::Frame& frame) {
    if (!dirty_) return;
    display_.present(frame);
    dirty_ = false;
    changesSinceClockRead_ = 0;
    lastPresentNs_ = clock_.monotonicNs();
}

}  // namespace tallyvox::screen
