/*
 * Keeps a table of steps shared by the whole process and runs them when a console event, an
 * unhandled exception or std::terminate ends it. EndingHandlers installs the three hooks, and each
 * reaches the steps through RunEnding::runNow, which empties the table before calling them, so a
 * second hook does not repeat them.
 */
#include "platform/windows/process/run_ending.hpp"

#include <windows.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <mutex>

namespace tallyvox::platform::windows {
namespace {

struct Entry {
    RunEnding::Step step = nullptr;
    void* context = nullptr;
};

std::mutex& stepsLock() {
    static std::mutex lock;
    return lock;
}
std::array<Entry, 8> steps{};

void (*controlKeyHandler)(bool ctrlC) = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
std::terminate_handler previousTerminate = nullptr;

// Windows calls this on a thread of its own, while the run's threads go on. TRUE stops the event
// here; FALSE passes it to the next handler, by default the one that ends the process.
BOOL WINAPI onControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (controlKeyHandler != nullptr) {
                controlKeyHandler(event == CTRL_C_EVENT);
                return TRUE;  // the run takes it as its key
            }
            RunEnding::runNow();
            return FALSE;
        default:  // the window closed, logoff, shutdown: the process ends once this returns
            RunEnding::runNow();
            return FALSE;
    }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* exception) {
    RunEnding::runNow();
    return previousFilter != nullptr ? previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void onTerminate() {
    RunEnding::runNow();
    if (previousTerminate != nullptr) previousTerminate();
    // A terminate handler must not return, so this covers a previous handler that is null or comes
    // back.
    std::abort();
}

}  // namespace

void RunEnding::add(Step step, void* context) {
    std::lock_guard guard(stepsLock());
    // Step and context together make an entry: the same step with another context takes its own
    // slot.
    for (Entry& entry : steps)
        if (entry.step == step && entry.context == context) return;
    for (Entry& entry : steps)
        if (entry.step == nullptr) {
            entry = {step, context};
            return;
        }
}

void RunEnding::remove(Step step, void* context) {
    std::lock_guard guard(stepsLock());
    for (Entry& entry : steps)
        if (entry.step == step && entry.context == context) entry = {};
}

void RunEnding::runNow() {
    std::array<Entry, 8> taken{};
    {
        // The lock covers only the copy and the clearing: a step may then call add or remove
        // without deadlock, and two threads ending at once cannot both take the same step.
        std::lock_guard guard(stepsLock());
        taken = steps;
        steps = {};
    }
    for (const Entry& entry : taken)
        if (entry.step != nullptr) entry.step(entry.context);
}

EndingHandlers::EndingHandlers(void (*onControlKey)(bool ctrlC)) {
    // Set before the handler is registered, so that the first event already finds it; the
    // destructor clears it last for the same reason.
    controlKeyHandler = onControlKey;
    ::SetConsoleCtrlHandler(onControl, TRUE);
    previousFilter = ::SetUnhandledExceptionFilter(onCrash);
    previousTerminate = std::set_terminate(onTerminate);
}

EndingHandlers::~EndingHandlers() {
    std::set_terminate(previousTerminate);
    ::SetUnhandledExceptionFilter(previousFilter);
    ::SetConsoleCtrlHandler(onControl, FALSE);
    controlKeyHandler = nullptr;
}

}  // namespace tallyvox::platform::windows
