// What a terminal's TERM name tells of it, for the choices that depend on the
// kind of terminal (the cursor's shapes, the function keys' bytes, the colours).
#pragma once

#include <string_view>

namespace tallyvox::platform::posix {

// The Linux console calls itself "linux" (or "linux-..." in some setups).
constexpr bool isLinuxConsole(std::string_view term) { return term == "linux" || term.starts_with("linux-"); }

// PuTTY (and pterm) call themselves "xterm" unless told "putty" or "putty-256color".
constexpr bool isPutty(std::string_view term) { return term.starts_with("putty"); }

// GNU screen calls itself "screen", "screen-256color", "screen.xterm-256color"...
// (tmux calls itself "tmux-..." or, in old setups, "screen" too).
constexpr bool isGnuScreen(std::string_view term) { return term.starts_with("screen"); }

// st logs every sequence it does not know to its standard error, DECRQM among them.
constexpr bool isSt(std::string_view term) { return term == "st" || term.starts_with("st-"); }

// A terminal with the 256-colour palette says so in its name (xterm-256color, st-256color...).
constexpr bool names256Colours(std::string_view term) { return term.find("256") != std::string_view::npos; }

}  // namespace tallyvox::platform::posix
