// A change of the PC speaker with the moment it stands for, and the side of a
// queue of them that the square wave reads. Plain C++: each platform keeps its
// own queue (and its own clock) behind ToneChangeSource.
#pragma once

#include <cstdint>

namespace tallyvox::platform::sound {

// The speaker switched on with a divisor, or off, at a moment of the monotonic clock.
struct ToneChange {
    std::int64_t timeNs = 0;
    std::uint16_t divisor = 0;
    bool on = false;
    friend bool operator==(const ToneChange&, const ToneChange&) = default;
};

// The reading side of the changes, used by one thread (the one that renders):
// the changes in time order, each no earlier than the one before it.
class ToneChangeSource {
public:
    // The oldest change, or nullptr.
    virtual const ToneChange* front() const = 0;
    // Pre: front() gave a change.
    virtual void pop() = 0;
    // Once front() gives nothing: a state the source kept aside when it could
    // keep no more changes (its time is lost; it applies at once), if any.
    virtual bool takeSpill(ToneChange& change) {
        (void)change;
        return false;
    }

protected:
    ToneChangeSource() = default;
    ~ToneChangeSource() = default;
    ToneChangeSource(const ToneChangeSource&) = default;
    ToneChangeSource& operator=(const ToneChangeSource&) = default;
};

}  // namespace tallyvox::platform::sound
