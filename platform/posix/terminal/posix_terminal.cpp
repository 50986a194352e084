#include "platform/posix/terminal/posix_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/posix/process/posix_signals.hpp"
#include "platform/posix/terminal/terminal_questions.hpp"

namespace tallyvox::platform::posix {
namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
std::string_view termName() { return environment("TERM"); }

// An answer takes a round trip to the terminal (a remote one too); one that
// has not begun by then is not awaited any more (the end of the run waits no
// longer for it, and an Esc typed then is the Esc key again).
constexpr std::chrono::milliseconds kAnswerBound{1000};
constexpr std::int64_t kAnswerBoundNs = std::chrono::nanoseconds(kAnswerBound).count();

}  // namespace

PosixTerminal::PosixTerminal() {
    fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) return;
    if (tcgetattr(fd_, &found_) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    cursorStyles_ = esc::cursorStylesForTerm(termName());
    keyFamily_ = keyFamilyForTerm(termName());
    colourDepth_ = depthNow();
    if (found_.c_cc[VERASE] != _POSIX_VDISABLE) eraseCharacter_ = found_.c_cc[VERASE];

    cursorAsFound_ = esc::shapesFor(cursorStyles_).asFound;
    cursorShapesTaken_ = !mayBeZutty(termName(), environment("ZUTTY_VERSION"));
    buildRestoreBytes();

    raw_ = found_;
    // No echo, no line editing, no signals from keys (Ctrl-C is code 3, the
    // break check is off), no flow control, no output processing: the
    // renderer's bytes reach the screen as they are.
    cfmakeraw(&raw_);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    {
        const signals::OutsideSignalsHeld held;
        signals::attachTerminal(fd_, found_, raw_, signalRestoreBytes_);
        // TCSANOW keeps keys typed before the run in the buffer.
        rawMode_ = tcsetattr(fd_, TCSANOW, &raw_) == 0;
    }
    // Asked while the cursor is still as found.
    if (!asksNothing(termName())) ask(firstQuestions(cursorShapesTaken_));
    enterRunModes();
    // Asked once, and never to shrink.
    const TerminalSize now = size();
    if (!holdsPicture(now) && !takesNoResizeRequest(termName()))
        write(esc::resizeRequest(std::max(now.rows, kScreenRows), std::max(now.columns, kScreenColumns)));
}

// The answer to the status question comes after the others, so it ends the wait.
void PosixTerminal::ask(const std::string& questions) {
    write(questions);
    answered_ = false;
    ++statusReportsAwaited_;
    askedAtNs_ = monotonicNowNs();
}

ColourDepth PosixTerminal::depthNow() const {
    return colourDepthFor(ColourSigns{termName(), environment("COLORTERM"), environment("TALLYVOX_COLOURS"),
                                      answeredDepth(termName(), answers_)});
}

void PosixTerminal::enterRunModes() {
    std::string modes(esc::kKeypadTransmitOn);
    modes += esc::kHideCursor;
    write(modes);
}

void PosixTerminal::buildRestoreBytes() {
    restoreBytes_ = esc::kResetSgr;
    if (cursorShapesTaken_) restoreBytes_ += cursorAsFound_;
    restoreBytes_ += esc::kKeypadTransmitOff;
    // DECRQM: 2 reset, 4 permanently reset; anything else (no answer) shows it.
    const bool hiddenBefore = answers_.cursorVisible == 2 || answers_.cursorVisible == 4;
    restoreBytes_ += hiddenBefore ? esc::kHideCursor : esc::kShowCursor;
    // Only a signal can cut a frame off between its marks.
    signalRestoreBytes_ = synchronizedOutput() ? esc::kEndSynchronized : "";
    signalRestoreBytes_ += restoreBytes_;
}

bool PosixTerminal::takeAnswers(const TerminalAnswers& answers) {
    if (answered_ || answers == answers_) return false;
    // The handlers read the bytes: they let go of them while they change.
    signals::detachTerminal();
    answers_ = answers;
    if (answers.cursorStyle) cursorAsFound_ = esc::cursorStyleSequence(*answers.cursorStyle);
    if (answers.secondary) cursorShapesTaken_ = !isZuttyByAnswer(*answers.secondary);
    buildRestoreBytes();
    signals::attachTerminal(fd_, found_, raw_, signalRestoreBytes_);
    const ColourDepth depth = depthNow();
    bool redraw = depth != colourDepth_;
    colourDepth_ = depth;
    if (answers.statusReports >= statusReportsAwaited_) {
        answered_ = true;
        if (detailsAsked_) {
            redraw = true;
        } else if (!askingStopped_) {
            detailsAsked_ = true;
            const std::string questions = detailQuestions(answers.secondary);
            if (!questions.empty()) ask(questions);
        }
    }
    return redraw;
}

bool PosixTerminal::answerMayBeginAtMs(std::int64_t whenMs) const {
    return fd_ >= 0 && !answered_ && whenMs * 1'000'000 <= askedAtNs_ + kAnswerBoundNs;
}

bool PosixTerminal::synchronizedOutput() const {
    // DECRQM: 1 set, 2 reset, 3 permanently set; 0 not known, 4 permanently reset.
    return answers_.synchronizedOutput >= 1 && answers_.synchronizedOutput <= 3;
}

bool PosixTerminal::awaitsAnswer() const { return fd_ >= 0 && !answered_; }

int PosixTerminal::answerWaitLeftMs() const {
    const std::int64_t leftNs = askedAtNs_ + kAnswerBoundNs - monotonicNowNs();
    return leftNs > 0 ? int(leftNs / 1'000'000) : 0;
}

PosixTerminal::~PosixTerminal() {
    if (fd_ < 0) return;
    signals::detachTerminal();
    write(restoreBytes_);
    if (rawMode_) tcsetattr(fd_, TCSADRAIN, &found_);
    ::close(fd_);
}

TerminalSize PosixTerminal::size() const {
    winsize window{};
    if (fd_ < 0 || ioctl(fd_, TIOCGWINSZ, &window) != 0 || window.ws_row == 0 || window.ws_col == 0) return {};
    return TerminalSize{window.ws_row, window.ws_col};
}

void PosixTerminal::write(std::string_view bytes) {
    while (fd_ >= 0 && !bytes.empty()) {
        const ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EAGAIN) {
            pollfd writable{fd_, POLLOUT, 0};
            ::poll(&writable, 1, 100);
            continue;
        }
        if (sent <= 0) return;
        bytes.remove_prefix(std::size_t(sent));
    }
}

void PosixTerminal::lose() {
    if (fd_ < 0) return;
    signals::detachTerminal();
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tallyvox::platform::posix
