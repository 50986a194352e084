#include "platform/posix/process/run_time_library.hpp"

#include <dlfcn.h>

namespace tallyvox::platform::posix {

// Local: the library's symbols serve only the table that asked for them.
RunTimeLibrary::RunTimeLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

void* RunTimeLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace tallyvox::platform::posix
