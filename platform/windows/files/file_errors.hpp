// Windows error codes to the seam's reasons and fault kinds: one table each.
// No calls to the system here.
#pragma once

#include <cstdint>
#include <variant>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

// Why CreateFileW refused (GetLastError's code): a fault of the disk or
// device where the code is one, else the refusal's reason.
std::variant<OpenRefused, HardwareFault> openRefusalOf(std::uint32_t errorCode);
// Why ReadFile or CloseHandle refused.
std::variant<TransferRefused, HardwareFault> transferRefusalOf(std::uint32_t errorCode);

}  // namespace tallyvox::platform::windows
