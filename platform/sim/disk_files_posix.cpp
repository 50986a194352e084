/*
 * Backs the simulated platform's files with the POSIX implementation, owned by the caller.
 */
#include "platform/posix/files/posix_files.hpp"
#include "platform/sim/disk_files.hpp"

namespace tallyvox::platform::sim {

std::unique_ptr<Files> makeDiskFiles() { return std::make_unique<posix::PosixFiles>(); }

}  // namespace tallyvox::platform::sim
