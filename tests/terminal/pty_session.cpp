/*
 * Runs a program on the slave side of a pseudo-terminal and plays the terminal on the master side.
 * Output moves only when a wait calls readOnce, which keeps the raw bytes and feeds them to
 * libvterm; the cell, cursor and pen queries then read libvterm's state. They therefore show the
 * program as of the last wait, not as of now. Typed keys and libvterm's answers both go to the
 * program through send.
 */
#include "pty_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/launch.hpp"

namespace tallyvox::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Writes one to three bytes, for code points up to U+FFFF. U+2588 becomes E2 96 88: its top four
// bits, the middle six and the low six, each behind its marker bits.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string describeColour(const VTermColor& colour) {
    // Asked first because libvterm marks a default colour with a flag beside its indexed or RGB
    // kind, so the later tests could match it too.
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return "default";
    if (VTERM_COLOR_IS_INDEXED(&colour)) return std::to_string(colour.indexed.idx);
    return "rgb";
}

}  // namespace

std::string describeCell(const VTermScreenCell& cell) {
    std::string text = "'";
    // libvterm leaves the first character 0 in a cell nothing was written to; it is shown as a
    // space.
    appendUtf8(text, cell.chars[0] == 0 ? U' ' : char32_t(cell.chars[0]));
    text += "' fg ";
    text += describeColour(cell.fg);
    text += " bg ";
    text += describeColour(cell.bg);
    if (cell.attrs.blink) text += " blink";
    if (cell.attrs.bold) text += " bold";
    return text;
}

std::string modesDifference(const termios& before, const termios& after) {
    std::string difference;
    if (before.c_iflag != after.c_iflag) difference += "iflag ";
    if (before.c_oflag != after.c_oflag) difference += "oflag ";
    if (before.c_cflag != after.c_cflag) difference += "cflag ";
    if (before.c_lflag != after.c_lflag) difference += "lflag ";
    if (std::memcmp(before.c_cc, after.c_cc, sizeof before.c_cc) != 0) difference += "c_cc ";
    return difference;
}

PtySession::PtySession(const PtyOptions& options) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // Neither descriptor may leak into the program: a copy of the master held there would keep the
    // terminal from hanging up when the session closes its own.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Taken before the launch, so that modesDifference can later show what the program failed to
    // restore.
    tcgetattr(slave_, &modesBefore_);

    vterm_ = vterm_new(options.rows, options.columns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    callbacks_.settermprop = &PtySession::onTermProp;
    // Set before the reset, so that cursor properties the reset announces reach onTermProp.
    // libvterm keeps the pointer, which is why callbacks_ is a member.
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    if (options.answersQuestions) vterm_output_set_callback(vterm_, &PtySession::onAnswer, this);
    knowsSynchronizedOutput_ = options.answersQuestions && options.knowsSynchronizedOutput;
    // Goes straight to libvterm and not into received_, which holds only what was read from the
    // terminal.
    vterm_input_write(vterm_, options.shownBefore.data(), options.shownBefore.size());

    LaunchPlan plan;
    // A command of its own (tallyvox.exe under Wine), or the binary, inside whatever runs it (screen, tmux).
    plan.command = options.runInside;
    if (options.command.empty()) plan.command.push_back(TALLYVOX_BINARY);
    else plan.command.insert(plan.command.end(), options.command.begin(), options.command.end());
    plan.environment = {{"TERM", options.term}, {"SDL_AUDIODRIVER", "dummy"}};  // no sound device in a test
    plan.environment.insert(plan.environment.end(), options.environment.begin(), options.environment.end());
    plan.directory = options.directory;
    plan.controllingTerminal = slave_;
    const int in = options.stdinPath.empty() ? -1 : ::open(options.stdinPath.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = options.stdoutPath.empty()
                        ? -1
                        : ::open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A descriptor of -1 leaves that stream on the terminal. Errors go there in either case.
    plan.input = in >= 0 ? in : slave_;
    plan.output = out >= 0 ? out : slave_;
    plan.errors = slave_;
    child_ = launch(plan);
    // The session needs no copy of the redirected files. It does keep the slave open, because
    // modesNow and typedAndUnread query it even after the program has ended.
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
}

PtySession::~PtySession() {
    // Once waitExit has reaped the child, its number may belong to another process, so it must not
    // be killed again. Otherwise the waitpid clears away the zombie.
    if (child_ > 0 && !exited_) {
        kill(child_, SIGKILL);
        waitpid(child_, &status_, 0);
    }
    if (vterm_ != nullptr) vterm_free(vterm_);
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

int PtySession::onTermProp(VTermProp prop, VTermValue* value, void* self) {
    auto* session = static_cast<PtySession*>(self);
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) session->cursorShape_ = value->number;
    return 1;
}

void PtySession::onAnswer(const char* bytes, std::size_t length, void* self) {
    static_cast<PtySession*>(self)->send(std::string_view(bytes, length));
}

bool PtySession::readOnce(int timeoutMs) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return false;
    char bytes[4096];
    const ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got <= 0) return false;
    received_.append(bytes, std::size_t(got));
    std::string_view input(bytes, std::size_t(got));
    if (knowsSynchronizedOutput_) {
        // The answer in its place among libvterm's: after what libvterm says to the same question.
        constexpr std::string_view kQuestion = "\x1b[?2026$p";
        // Feeds libvterm up to and including each question, then answers it. For "ab", the
        // nine-byte question and "cd", libvterm gets 11 bytes, the answer is sent, and "cd" is
        // left for the write after the loop.
        for (std::size_t at = input.find(kQuestion); at != std::string_view::npos; at = input.find(kQuestion)) {
            vterm_input_write(vterm_, input.data(), at + kQuestion.size());
            send("\x1b[?2026;2$y");  // DECRQM answer: mode 2026 known, reset
            input.remove_prefix(at + kQuestion.size());
        }
    }
    vterm_input_write(vterm_, input.data(), input.size());
    return true;
}

void PtySession::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // A write may take only part of the bytes, so the rest is offered again. An interrupted
        // call is retried; another failure drops what is left without a report.
        const ssize_t sent = ::write(master_, bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        bytes.remove_prefix(std::size_t(sent));
    }
}

bool PtySession::waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!ready()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        // Reads in slices of at most 50 ms, so a condition that does not depend on output is still
        // checked again. With 20 ms left the slice is 20 ms.
        readOnce(int(std::min<long long>(left, 50)));
    }
    return true;
}

void PtySession::settle(std::chrono::milliseconds quiet) {
    while (readOnce(int(quiet.count()))) {
    }
}

std::optional<int> PtySession::waitExit(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!exited_) {
        // Output is read while waiting, since a program blocked on a full terminal buffer could
        // never reach its end.
        readOnce(20);
        const pid_t done = waitpid(child_, &status_, WNOHANG);
        if (done == child_) exited_ = true;
        else if (Clock::now() > deadline) return std::nullopt;
    }
    // The program's last bytes may still lie in the terminal after its exit; the screen and cursor
    // are final only once they are read.
    settle(std::chrono::milliseconds(30));
    return status_;
}

void PtySession::signal(int signal) { kill(child_, signal); }

void PtySession::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // libvterm and the kernel each hold a size. Both must change, or the program would draw for
    // one grid while cell() reads another.
    vterm_set_size(vterm_, rows, columns);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

termios PtySession::modesNow() const {
    termios modes{};
    tcgetattr(slave_, &modes);
    return modes;
}

int PtySession::typedAndUnread() const {
    int waiting = 0;
    // -1 tells a failed query from an empty queue, which is 0.
    return ioctl(slave_, FIONREAD, &waiting) == 0 ? waiting : -1;
}

VTermScreenCell PtySession::cell(int row, int column) const {
    VTermScreenCell found{};
    // libvterm counts from 0: cell(1, 1) reads its position 0, 0.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &found);
    return found;
}

char32_t PtySession::glyph(int row, int column) const {
    const VTermScreenCell found = cell(row, column);
    return found.chars[0] == 0 ? U' ' : char32_t(found.chars[0]);
}

std::string PtySession::rowText(int row) const {
    int rows = 0, columns = 0;
    vterm_get_size(vterm_, &rows, &columns);
    std::string text;
    // Trailing blanks are kept, so a row of 80 columns gives 80 characters, and more bytes when
    // some are not ASCII.
    for (int column = 1; column <= columns; ++column) appendUtf8(text, glyph(row, column));
    return text;
}

int PtySession::cursorRow() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.row + 1;
}

int PtySession::cursorColumn() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position.col + 1;
}

bool PtySession::penIsDefault() const {
    VTermState* state = vterm_obtain_state(vterm_);
    VTermValue blink{}, foreground{}, background{};
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &blink);
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
    return !blink.boolean && VTERM_COLOR_IS_DEFAULT_FG(&foreground.color) && VTERM_COLOR_IS_DEFAULT_BG(&background.color);
}

}  // namespace tallyvox::testing
