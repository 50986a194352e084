// What the process does however the run ends: the console control handler
// (Ctrl-Break, the window closed, logoff, shutdown), a crash and an uncaught
// exception all run the same steps, once, before the process goes: buffered
// output handed on, the console given back as found.
#pragma once

#include <atomic>

namespace tallyvox::platform::windows {

// The steps, in the order they were added; each runs at most once (a step
// added again replaces itself). Safe from any thread.
class RunEnding {
public:
    using Step = void (*)(void* context);
    static void add(Step step, void* context);
    static void remove(Step step, void* context);
    // Runs every step still there, then forgets them.
    static void runNow();
};

// The console control handler, the crash filter and the terminate handler,
// installed for the life of the object. Ctrl-Break, and Ctrl-C where the
// console still signals it (Wine's does, whatever the input mode), are handed
// to onControlKey (ctrlC: which of the two) instead of ending the process.
class EndingHandlers {
public:
    explicit EndingHandlers(void (*onControlKey)(bool ctrlC));
    ~EndingHandlers();
    EndingHandlers(const EndingHandlers&) = delete;
    EndingHandlers& operator=(const EndingHandlers&) = delete;
};

}  // namespace tallyvox::platform::windows
