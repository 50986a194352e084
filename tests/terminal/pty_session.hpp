// The real program in a pseudo-terminal, its output read back with libvterm.
// Every wait is bounded, and a child still running at the end is killed.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallyvox::testing {

inline constexpr std::chrono::milliseconds kPtyTimeout{5000};

struct PtyOptions {
    std::vector<std::string> command;  // the program and its arguments; the real binary when empty
    int rows = 25;
    int columns = 80;
    std::string term = "xterm-256color";
    std::string directory;   // where the program runs
    std::string stdoutPath;  // standard output redirected to this file, when set
    std::string stdinPath;   // standard input redirected from this file, when set
    std::vector<std::pair<std::string, std::string>> environment;  // set in the program's environment
    bool answersQuestions = true;  // libvterm's answers (cursor style, status) go back to the program
    std::string shownBefore;       // bytes the terminal reads before the program starts (a cursor style...)
    bool knowsSynchronizedOutput = false;  // answers that it takes mode 2026, which libvterm does not
    std::vector<std::string> runInside;    // a command the program runs in (GNU screen...), its path appended
};

// The modes that matter to a shell, before and after, or "" when they agree.
std::string modesDifference(const termios& before, const termios& after);

class PtySession {
public:
    explicit PtySession(const PtyOptions& options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    void send(std::string_view bytes);
    // Reads the program's output until ready() holds or the timeout passes; returns ready().
    bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout = kPtyTimeout);
    // Reads what arrives until the output has been quiet for the given time.
    void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
    // Waits for the program to end; its wait status, or nothing on timeout.
    std::optional<int> waitExit(std::chrono::milliseconds timeout = kPtyTimeout);
    void signal(int signal);
    void resize(int rows, int columns);

    // The terminal's modes now (the pseudo-terminal's line discipline) and as they were before the run.
    termios modesNow() const;
    const termios& modesBefore() const { return modesBefore_; }

    // Bytes typed that the program has not read yet.
    int typedAndUnread() const;

    // Rows and columns from 1.
    VTermScreenCell cell(int row, int column) const;
    char32_t glyph(int row, int column) const;
    std::string rowText(int row) const;  // UTF-8
    int cursorRow() const;
    int cursorColumn() const;
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }  // VTERM_PROP_CURSORSHAPE_*
    // True when the pen is back at the terminal's defaults (SGR reset).
    bool penIsDefault() const;
    // Every byte the program sent to the terminal.
    const std::string& received() const { return received_; }

private:
    bool readOnce(int timeoutMs);
    static int onTermProp(VTermProp prop, VTermValue* value, void* self);
    static void onAnswer(const char* bytes, std::size_t length, void* self);

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    bool exited_ = false;
    int status_ = 0;
    termios modesBefore_{};
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    VTermScreenCallbacks callbacks_{};
    bool knowsSynchronizedOutput_ = false;
    bool cursorVisible_ = true;
    int cursorShape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    std::string received_;
};

// A cell as a test failure shows it: glyph, colours, blink.
std::string describeCell(const VTermScreenCell& cell);

}  // namespace tallyvox::testing
