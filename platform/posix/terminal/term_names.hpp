// What a terminal's TERM name tells of it, for the choices that depend on the
// kind of terminal (the cursor's shapes, the function keys' bytes).
#pragma once

#include <string_view>

namespace tallyvox::platform::posix {

// The Linux console calls itself "linux" (or "linux-..." in some setups).
constexpr bool isLinuxConsole(std::string_view term) { return term == "linux" || term.starts_with("linux-"); }

}  // namespace tallyvox::platform::posix
