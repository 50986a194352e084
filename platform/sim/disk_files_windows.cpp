/*
 * Backs the simulated platform's files with the Windows implementation, owned by the caller.
 */
#include "platform/sim/disk_files.hpp"
#include "platform/windows/files/windows_files.hpp"

namespace tallyvox::platform::sim {

std::unique_ptr<Files> makeDiskFiles() { return std::make_unique<windows::WindowsFiles>(); }

}  // namespace tallyvox::platform::sim
