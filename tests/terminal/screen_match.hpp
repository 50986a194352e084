// What the terminal shows, held against the frame the console made.
#pragma once

#include <string>

#include "platform/platform.hpp"
#include "pty_session.hpp"

namespace tallyvox::testing {

// The differences between the terminal's top-left 80x25 cells and the frame
// (glyph, colours, blink), at most a few, or "" when they agree. Digits may
// differ where both show a digit in the same colours: the clock stamp.
std::string differencesFromFrame(const PtySession& terminal, const platform::Frame& frame);
// The same, with the test of whether a terminal cell shows the console's cell given.
std::string differencesFromFrame(const PtySession& terminal, const platform::Frame& frame,
                                 bool (*shows)(const VTermScreenCell& shown, platform::Cell wanted));

// The frame the console presents when the program, fed these keys in this
// directory on the simulated platform, waits for a key it has not got, or ends.
// A closing key, when given, comes long after the others: it answers the
// closing key wait of a failed run.
platform::Frame simulatedFrame(const std::string& directory, std::string_view keys, char closingKey = 0);
// The same for the keys of a key script (tests/support/key_script.hpp), which
// names the keys without a character ({Home}, {CtrlLeft}, ...).
platform::Frame simulatedFrameOfKeyScript(const std::string& directory, std::string_view keyScript);

}  // namespace tallyvox::testing
