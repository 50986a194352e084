// The real files on disk that the simulated platform's files stand on: those
// of the system the tests are built for (disk_files_posix.cpp or
// disk_files_windows.cpp; the build links one), read on the caller's thread.
#pragma once

#include <memory>

#include "platform/platform.hpp"

namespace tallyvox::platform::sim {

std::unique_ptr<Files> makeDiskFiles();

}  // namespace tallyvox::platform::sim
