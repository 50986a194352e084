/*
 * Both functions work from the soft RLIMIT_STACK. fixThreadStackSize raises it where it can and
 * sets the default size for new threads. runWithEnoughStack reads the limit afresh to choose the
 * body's thread, so it gains from the raise only when called second.
 */
#include "platform/posix/process/thread_stacks.hpp"

#include "platform/posix/process/outside_signals.hpp"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>

namespace tallyvox::platform::posix {

void fixThreadStackSize() {
    // The main thread's stack grows up to the soft limit in force when it grows.
    rlimit stack{};
    if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < kThreadStackBytes) {
        // With a hard limit of 4 MiB the soft limit becomes 4 MiB, still under 8 MiB, and
        // runWithEnoughStack then takes its separate thread.
        stack.rlim_cur = stack.rlim_max == RLIM_INFINITY ? kThreadStackBytes : std::min<rlim_t>(kThreadStackBytes, stack.rlim_max);
        ::setrlimit(RLIMIT_STACK, &stack);
    }
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    // On failure the system's own default stays: a run that cannot change it still runs.
    if (pthread_attr_setstacksize(&attributes, kThreadStackBytes) == 0) pthread_setattr_default_np(&attributes);
    pthread_attr_destroy(&attributes);
}

namespace {

struct Body {
    int (*run)(int, char**);
    int argc;
    char** argv;
    int result;
};

void* runBody(void* body) {
    auto* given = static_cast<Body*>(body);
    given->result = given->run(given->argc, given->argv);
    return nullptr;
}

}  // namespace

int runWithEnoughStack(int (*body)(int, char**), int argc, char** argv) {
    rlimit stack{};
    if (::getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= kThreadStackBytes)
        return body(argc, argv);
    // The new thread reads and writes this local through a pointer, so it must be joined before
    // this frame ends.
    Body given{body, argc, argv, 0};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return body(argc, argv);
    pthread_t thread{};
    const bool started = pthread_attr_setstacksize(&attributes, kThreadStackBytes) == 0 &&
                         pthread_create(&thread, &attributes, runBody, &given) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) return body(argc, argv);
    {
        // Made after pthread_create, because a new thread inherits its creator's signal mask.
        const signals::OutsideSignalsHeld held;
        pthread_join(thread, nullptr);
    }
    return given.result;
}

}  // namespace tallyvox::platform::posix
