// Where the console's keys come from, chosen once at the start of the run:
// the keyboard, or, one byte a key, a redirected standard input.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.hpp"

namespace tallyvox::screen {

class KeyboardInput {
public:
    explicit KeyboardInput(platform::Keyboard& keyboard) : keyboard_(keyboard) {}

    // The key poll's text of a key typed, or nothing when none waits; the
    // break failure once the keyboard is lost (its terminal hung up).
    std::optional<std::string> pollKey();
    // The entry shows its cursor while it waits for a key.
    static constexpr bool showsEntryCursor = true;
    std::optional<platform::PcKey> waitEntryKey() { return keyboard_.waitKey(); }
    // A key typed ahead that already waits in the keyboard's buffer.
    std::optional<platform::PcKey> takeWaitingEntryKey() { return keyboard_.takeKey(); }

private:
    platform::Keyboard& keyboard_;
};

class StreamInput {
public:
    explicit StreamInput(platform::StandardStreams& streams) : streams_(streams) {}

    // The next byte as the key poll's text, or nothing when none is there yet;
    // throws failures::InputEnded at the end of the input, and FatalError 57
    // "Device I/O error" when the system refuses the read.
    std::optional<std::string> pollKey();
    // Nothing is shown while a byte is waited for.
    static constexpr bool showsEntryCursor = false;
    // Nothing when the input has no byte left; FatalError 57 "Device I/O
    // error" when the system refuses the read. A line feed is Enter as a
    // carriage return is, and CR LF or LF CR is one Enter: scripts end their
    // lines either way.
    std::optional<platform::PcKey> waitEntryKey();
    // Never a key typed ahead: the bytes are taken one at a time.
    std::optional<platform::PcKey> takeWaitingEntryKey() { return std::nullopt; }

private:
    // One byte, the one held back first.
    platform::InputByte readByte(bool wait);

    platform::StandardStreams& streams_;
    std::optional<platform::InputByte> heldInput_;  // looked at after a line end, not yet taken
};

}  // namespace tallyvox::screen
