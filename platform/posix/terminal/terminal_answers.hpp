// What a terminal answered to the program's questions. The answers arrive
// among the keys, so the key decoder (keys/) parses them and hands them to the
// terminal (PosixTerminal::takeAnswers); the terminal room owns what they say
// and never sees the decoder. No operating system here.
#pragma once

#include <optional>

#include "platform/posix/terminal/colour_depth.hpp"

namespace tallyvox::platform::posix {

// The terminal's answer to DA2 (CSI > Pp ; Pv ; Pc c): its kind and version.
struct SecondaryAttributes {
    int kind = 0;
    int version = 0;
    friend bool operator==(const SecondaryAttributes&, const SecondaryAttributes&) = default;
};

// What the terminal answered to the program's questions, met among the keys
// and kept out of them.
struct TerminalAnswers {
    std::optional<int> cursorStyle;  // DECRQSS for DECSCUSR: the Ps of CSI Ps SP q in force
    std::optional<int> synchronizedOutput;  // DECRQM for mode 2026: 0 unknown to it, 1 or 2 set or reset, 3 and 4 fixed
    std::optional<int> cursorVisible;       // DECRQM for mode 25 (DECTCEM), the same values
    std::optional<ColourDepth> sgrReadBack;  // DECRQSS for SGR after a 24-bit background: the depth it kept
    std::optional<SecondaryAttributes> secondary;  // DA2
    int statusReports = 0;  // answers to DSR 5 ("CSI 0 n"), which every terminal gives after any other answer
    friend bool operator==(const TerminalAnswers&, const TerminalAnswers&) = default;
};

}  // namespace tallyvox::platform::posix
