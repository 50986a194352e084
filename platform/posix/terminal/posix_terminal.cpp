#include "platform/posix/terminal/posix_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/process/posix_signals.hpp"

namespace tallyvox::platform::posix {
namespace {

std::string_view termName() {
    const char* term = std::getenv("TERM");
    return term != nullptr ? term : "";
}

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
    if (found_.c_cc[VERASE] != _POSIX_VDISABLE) eraseCharacter_ = found_.c_cc[VERASE];

    restoreBytes_ = esc::kEndSynchronized;
    restoreBytes_ += esc::kResetSgr;
    restoreBytes_ += esc::shapesFor(cursorStyles_).asFound;
    restoreBytes_ += esc::kShowCursor;

    raw_ = found_;
    // No echo, no line editing, no signals from keys (Ctrl-C is code 3, the
    // break check is off), no flow control, no output processing: the
    // renderer's bytes reach the screen as they are.
    cfmakeraw(&raw_);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;
    signals::attachTerminal(fd_, found_, raw_, restoreBytes_);
    // TCSANOW keeps keys typed before the run in the buffer.
    rawMode_ = tcsetattr(fd_, TCSANOW, &raw_) == 0;
    write(esc::kHideCursor);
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
