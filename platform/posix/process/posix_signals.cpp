#include "platform/posix/process/posix_signals.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace tallyvox::platform::posix::signals {
namespace {

// The signals that end the process by default, and the faults; each restores
// the terminal and then dies of itself.
constexpr std::array kEndingSignals{SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2, SIGALRM,
                                    SIGSEGV, SIGABRT, SIGBUS,  SIGFPE, SIGILL,  SIGTRAP, SIGSYS};

struct TerminalState {
    std::atomic<int> fd{-1};
    termios found{};
    termios raw{};
    const char* restoreBytes = nullptr;
    std::size_t restoreLength = 0;
};

// Each handler runs with all the outside signals blocked, so no handler is
// entered inside another.

struct OtherTerminal {
    std::atomic<int> fd{-1};
    termios found{};
    dev_t device = 0;
    termios during{};         // its modes in the run, kept while the process is stopped
    bool duringKept = false;  // the handlers block one another: only they touch these two
};

TerminalState gTerminal;
dev_t gTerminalDevice = 0;
std::array<OtherTerminal, 4> gOtherTerminals;  // the printer and the answer file, with room to spare
std::atomic<int> gCursorRow{1};
std::atomic<int> gCursorColumn{1};
std::atomic<const char*> gOutputData{nullptr};
std::atomic<const std::atomic<std::size_t>*> gOutputLength{nullptr};
std::atomic<std::atomic<std::size_t>*> gOutputHandedOn{nullptr};
std::atomic<void (*)()> gEndingAction{nullptr};
std::atomic<bool> gResized{false};
std::atomic<bool> gContinued{false};
int gWakePipe[2] = {-1, -1};
bool gInstalled = false;

struct SavedAction {
    int signal;
    struct sigaction action;
};
std::array<SavedAction, kEndingSignals.size() + 4> gSaved{};
std::size_t gSavedCount = 0;

// Writes what the descriptor takes at once and gives the count: a pipe nobody
// reads or a terminal that is not read holds nothing up. The descriptor's
// flags are put back before it returns (standard output's may be shared with
// the shell); the handlers block one another, so none sees them changed.
std::size_t writeWithoutWaiting(int fd, const char* data, std::size_t length) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return 0;
    if ((flags & O_NONBLOCK) == 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return 0;
    std::size_t written = 0;
    while (written < length) {
        const ssize_t sent = ::write(fd, data + written, length - written);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) break;
        written += std::size_t(sent);
    }
    if ((flags & O_NONBLOCK) == 0) ::fcntl(fd, F_SETFL, flags);
    return written;
}

dev_t deviceOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_rdev : 0;
}

// Formats a number without the library, for the handlers.
std::size_t appendNumber(char* out, int value) {
    char digits[12];
    std::size_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < sizeof digits);
    for (std::size_t i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
    return count;
}

}  // namespace

void handOnOutput() {
    const char* data = gOutputData.load();
    const std::atomic<std::size_t>* length = gOutputLength.load();
    std::atomic<std::size_t>* handedOn = gOutputHandedOn.load();
    if (data == nullptr || length == nullptr || handedOn == nullptr) return;
    const std::size_t end = length->load();
    const std::size_t from = handedOn->load();
    if (from >= end) return;
    handedOn->store(from + writeWithoutWaiting(STDOUT_FILENO, data + from, end - from));
}

namespace {

void restoreTerminalForSignal() {
    const int fd = gTerminal.fd.load();
    if (fd < 0) return;
    char move[32];
    std::size_t length = 0;
    move[length++] = '\x18';  // CAN: ends an escape sequence a cut-off frame left open
    move[length++] = '\x1b';  // CUP: CSI row ; column H, to the console's output position
    move[length++] = '[';
    length += appendNumber(move + length, gCursorRow.load());
    move[length++] = ';';
    length += appendNumber(move + length, gCursorColumn.load());
    move[length++] = 'H';
    // The restoring bytes only after the whole move: a cut-off sequence would swallow what follows.
    if (writeWithoutWaiting(fd, move, length) == length)
        writeWithoutWaiting(fd, gTerminal.restoreBytes, gTerminal.restoreLength);
    tcsetattr(fd, TCSANOW, &gTerminal.found);
}

// After the console's: a device restored already got the modes it had before
// the run touched it, and is left so.
void restoreOtherTerminalsForSignal() {
    for (std::size_t i = 0; i < gOtherTerminals.size(); ++i) {
        const OtherTerminal& terminal = gOtherTerminals[i];
        const int fd = terminal.fd.load();
        if (fd < 0) continue;
        bool restoredAlready = gTerminal.fd.load() >= 0 && terminal.device == gTerminalDevice;
        for (std::size_t earlier = 0; earlier < i; ++earlier)
            restoredAlready = restoredAlready ||
                              (gOtherTerminals[earlier].fd.load() >= 0 && gOtherTerminals[earlier].device == terminal.device);
        if (!restoredAlready) tcsetattr(fd, TCSANOW, &terminal.found);
    }
}

void onEndingSignal(int signal) {
    const int savedErrno = errno;
    handOnOutput();
    restoreTerminalForSignal();
    restoreOtherTerminalsForSignal();
    if (void (*const action)() = gEndingAction.exchange(nullptr)) action();
    // The handler was reset to the default (SA_RESETHAND); the signal is
    // blocked until this returns, and then ends the process as it would have.
    std::signal(signal, SIG_DFL);
    raise(signal);
    errno = savedErrno;
}

void wake() {
    if (gWakePipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(gWakePipe[1], &byte, 1);
    }
}

void onResize(int) {
    const int savedErrno = errno;
    gResized = true;
    wake();
    errno = savedErrno;
}

// Before a stop, the other terminals' modes in the run are kept (before the
// console's are given back, which may be the same device's), so that they
// are the run's again once it is continued.
void keepOtherTerminalsModes() {
    for (OtherTerminal& terminal : gOtherTerminals) {
        const int fd = terminal.fd.load();
        terminal.duringKept = fd >= 0 && tcgetattr(fd, &terminal.during) == 0;
    }
}

void takeBackOtherTerminalsModes() {
    for (OtherTerminal& terminal : gOtherTerminals) {
        const int fd = terminal.fd.load();
        if (fd >= 0 && terminal.duringKept) tcsetattr(fd, TCSANOW, &terminal.during);
        terminal.duringKept = false;
    }
}

// Every terminal the run touched is the shell's while the process is stopped.
void onStop(int) {
    const int savedErrno = errno;
    handOnOutput();
    keepOtherTerminalsModes();
    restoreTerminalForSignal();
    restoreOtherTerminalsForSignal();
    raise(SIGSTOP);
    // Continued: the shell may have changed the modes, and drawn on the screen.
    const int fd = gTerminal.fd.load();
    if (fd >= 0) tcsetattr(fd, TCSANOW, &gTerminal.raw);
    takeBackOtherTerminalsModes();
    gContinued = true;
    wake();
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    const int fd = gTerminal.fd.load();
    if (fd >= 0) tcsetattr(fd, TCSANOW, &gTerminal.raw);
    gContinued = true;
    wake();
    errno = savedErrno;
}

void installOne(int signal, void (*handler)(int), int flags) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN && signal != SIGPIPE && handler != SIG_IGN) return;  // nohup: keep it ignored
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (const int outside : kOutsideSignals) sigaddset(&action.sa_mask, outside);
    action.sa_flags = flags;
    if (sigaction(signal, &action, &previous) == 0 && gSavedCount < gSaved.size())
        gSaved[gSavedCount++] = SavedAction{signal, previous};
}

}  // namespace

void openWakePipe() {
    if (gWakePipe[0] >= 0) return;
    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
}

void install(BrokenPipe brokenPipe) {
    if (gInstalled) return;
    gInstalled = true;
    openWakePipe();
    for (const int signal : kEndingSignals) installOne(signal, onEndingSignal, SA_RESETHAND);
    installOne(SIGWINCH, onResize, SA_RESTART);
    installOne(SIGTSTP, onStop, SA_RESTART);
    installOne(SIGCONT, onContinue, SA_RESTART);
    if (brokenPipe == BrokenPipe::Ignored) installOne(SIGPIPE, SIG_IGN, 0);
}

void uninstall() {
    if (!gInstalled) return;
    while (gSavedCount > 0) {
        const SavedAction& saved = gSaved[--gSavedCount];
        sigaction(saved.signal, &saved.action, nullptr);
    }
    for (int& fd : gWakePipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    gInstalled = false;
}

void attachOtherTerminal(int fd, const termios& found) {
    for (OtherTerminal& terminal : gOtherTerminals) {
        if (terminal.fd.load() >= 0) continue;
        terminal.found = found;
        terminal.device = deviceOf(fd);
        terminal.fd.store(fd);  // the modes are in place before a handler can see the descriptor
        return;
    }
}

void detachOtherTerminal(int fd) {
    for (OtherTerminal& terminal : gOtherTerminals)
        if (terminal.fd.load() == fd) terminal.fd.store(-1);
}

void attachEndingAction(void (*action)()) { gEndingAction.store(action); }
void detachEndingAction() { gEndingAction.store(nullptr); }

void attachTerminal(int fd, const termios& found, const termios& raw, std::string_view restoreBytes) {
    gTerminal.fd = -1;
    gTerminal.found = found;
    gTerminal.raw = raw;
    gTerminal.restoreBytes = restoreBytes.data();
    gTerminal.restoreLength = restoreBytes.size();
    gTerminalDevice = deviceOf(fd);
    gTerminal.fd = fd;
}

void detachTerminal() { gTerminal.fd = -1; }

void noteCursorPosition(int row, int column) {
    gCursorRow = row;
    gCursorColumn = column;
}

void attachOutput(const char* data, const std::atomic<std::size_t>* length, std::atomic<std::size_t>* handedOn) {
    gOutputHandedOn = handedOn;
    gOutputLength = length;
    gOutputData = data;
}

void detachOutput() {
    gOutputData = nullptr;
    gOutputLength = nullptr;
    gOutputHandedOn = nullptr;
}

int wakeFd() { return gWakePipe[0]; }

void drainWake() {
    char bytes[64];
    while (gWakePipe[0] >= 0 && ::read(gWakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool takeResized() { return gResized.exchange(false); }
bool takeContinued() { return gContinued.exchange(false); }

}  // namespace tallyvox::platform::posix::signals
