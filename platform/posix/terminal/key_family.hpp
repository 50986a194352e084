// Which escape sequences a terminal's keys send where terminals disagree,
// told by its TERM: the terminal says it, the key decoder reads keys by it.
// No operating system here.
#pragma once

#include <string_view>

#include "platform/posix/terminal/term_names.hpp"

namespace tallyvox::platform::posix {

// The terminals disagree on CSI 25~ to 34~: Shift-F1 and on for xterm,
// Shift-F3 and on for rxvt and the Linux console. Both of these send Shift-F1
// to Shift-F10 as F11 to F20 (the console's default keymap shifts F1 to F11),
// so their Shift-F1 and Shift-F2 cannot be told from F11 and F12.
// PuTTY tells Ctrl with an arrow by the other form of the arrow: with the
// cursor keys in application mode (as the run keeps them) SS3 A to D are the
// arrows and CSI A to D Ctrl with them. Only a TERM of "putty..." tells that
// it is PuTTY (it calls itself "xterm" unless told otherwise), and from any
// other terminal CSI A to D are the arrows.
enum class KeyFamily { Xterm, Rxvt, Putty };

constexpr KeyFamily keyFamilyForTerm(std::string_view term) {
    if (isPutty(term)) return KeyFamily::Putty;
    const bool shiftsToF11 = term.starts_with("rxvt") || isLinuxConsole(term);
    return shiftsToF11 ? KeyFamily::Rxvt : KeyFamily::Xterm;
}

}  // namespace tallyvox::platform::posix
