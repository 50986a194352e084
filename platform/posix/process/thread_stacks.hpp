// The stack every thread of the process is made with: a fixed size, not the
// one `ulimit -s` sets. A small limit would leave too little stack for the
// sound server's client library on the threads the run and that library
// start; a large one would take address space for nothing.
#pragma once

#include <cstddef>

namespace tallyvox::platform::posix {

inline constexpr std::size_t kThreadStackBytes = 8 * 1024 * 1024;  // the usual Linux default

// Makes kThreadStackBytes the stack of every thread made from now on without
// attributes of its own (std::thread, a library's pthread_create), and lets
// the main thread's stack grow as far (up to the hard limit): a sound
// library's calls on it need more than a few kilobytes. Before any thread starts.
void fixThreadStackSize();

// Runs the body on the main thread when its stack may grow to
// kThreadStackBytes; otherwise (a hard limit below it) on a thread of
// kThreadStackBytes, the main thread waiting for it with the outside
// signals held off, so that they reach the body's thread. The body's result.
int runWithEnoughStack(int (*body)(int, char**), int argc, char** argv);

}  // namespace tallyvox::platform::posix
