// Bytes typed on a terminal as PC keys with their BIOS scan codes: the escape
// sequences of xterm, VTE, konsole, tmux, rxvt, st, PuTTY and the Linux console
// in both forms of keypad-transmit mode, Alt as an Esc prefix, UTF-8 characters
// as code page 437 codes; the terminal's answers to the program's questions
// are kept apart. No operating system here.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.hpp"
#include "platform/posix/terminal/colour_depth.hpp"
#include "platform/posix/terminal/term_names.hpp"

namespace tallyvox::platform::posix {

// The terminals disagree on CSI 25~ to 34~: Shift-F1 and on for xterm,
// Shift-F3 and on for rxvt and the Linux console. Both of these send Shift-F1
// to Shift-F10 as F11 to F20 (the console's default keymap shifts F1 to F11),
// so their Shift-F1 and Shift-F2 cannot be told from F11 and F12.
// PuTTY tells Ctrl with an arrow by the other form of the arrow: with the
// cursor keys in application mode (as the run keeps them) SS3 A to D are the
// arrows and CSI A to D Ctrl with them. Only a TERM of "putty..." tells that
// it is PuTTY (it calls itself "xterm" unless told otherwise), and from any
// other terminal CSI A to D are the arrows.
enum class KeyFamily { Xterm, Rxvt, Putty };

constexpr KeyFamily keyFamilyForTerm(std::string_view term) {
    if (isPutty(term)) return KeyFamily::Putty;
    const bool shiftsToF11 = term.starts_with("rxvt") || isLinuxConsole(term);
    return shiftsToF11 ? KeyFamily::Rxvt : KeyFamily::Xterm;
}

// The terminal's answer to DA2 (CSI > Pp ; Pv ; Pc c): its kind and version.
struct SecondaryAttributes {
    int kind = 0;
    int version = 0;
    friend bool operator==(const SecondaryAttributes&, const SecondaryAttributes&) = default;
};

// What the terminal answered to the program's questions, met among the keys
// and kept out of them.
struct TerminalAnswers {
    std::optional<int> cursorStyle;  // DECRQSS for DECSCUSR: the Ps of CSI Ps SP q in force
    std::optional<int> synchronizedOutput;  // DECRQM for mode 2026: 0 unknown to it, 1 or 2 set or reset, 3 and 4 fixed
    std::optional<int> cursorVisible;       // DECRQM for mode 25 (DECTCEM), the same values
    std::optional<ColourDepth> sgrReadBack;  // DECRQSS for SGR after a 24-bit background: the depth it kept
    std::optional<SecondaryAttributes> secondary;  // DA2
    int statusReports = 0;  // answers to DSR 5 ("CSI 0 n"), which every terminal gives after any other answer
    friend bool operator==(const TerminalAnswers&, const TerminalAnswers&) = default;
};

// How long an Esc waits for the rest of a sequence before it counts as the Esc key.
inline constexpr int kLoneEscTimeoutMs = 40;

class KeyDecoder {
public:
    explicit KeyDecoder(KeyFamily family = KeyFamily::Xterm, std::uint8_t eraseCharacter = 127)
        : family_(family), eraseCharacter_(eraseCharacter) {}

    // Takes the bytes of one read; every key they complete is appended in order.
    // A sequence split across reads is kept until its end arrives.
    void feed(std::span<const std::uint8_t> bytes, std::deque<PcKey>& keys);
    void feed(std::string_view bytes, std::deque<PcKey>& keys);

    // True when bytes wait that a later byte could still make part of a sequence,
    // or the rest of a sequence too long for any key is still being passed over.
    bool waiting() const { return !pending_.empty() || skippingLongSequence_; }

    const TerminalAnswers& answers() const { return answers_; }

    // The short wait is over: a lone Esc is the Esc key, an unfinished sequence is dropped.
    void timeOut(std::deque<PcKey>& keys);

    // True when the bytes that wait could be the start of an answer of the
    // terminal's (an Esc, a CSI or a DCS not yet ended).
    bool waitsOnPossibleAnswer() const {
        return !pending_.empty() && pending_[0] == '\x1b' &&
               (pending_.size() == 1 || pending_[1] == '[' || pending_[1] == 'P');
    }

    // True when the bytes that wait, followed by these, could still be the
    // start of such an answer: every answer the program asks for begins with
    // a DCS, or with a CSI whose next byte is '?', '>' or a digit. An Esc typed
    // and then "[A" is not one, while a DSR answer split after its Esc is.
    bool answerCouldGoOnWith(std::span<const std::uint8_t> bytes) const {
        if (!waitsOnPossibleAnswer()) return false;
        std::string start = pending_.substr(0, 3);
        for (std::size_t i = 0; i < bytes.size() && start.size() < 3; ++i) start += char(bytes[i]);
        if (start.size() < 2) return true;
        if (start[1] == 'P') return true;
        if (start[1] != '[') return false;
        return start.size() < 3 || start[2] == '?' || start[2] == '>' || (start[2] >= '0' && start[2] <= '9');
    }

    void clear() {
        pending_.clear();
        skippingLongSequence_ = false;
    }

private:
    enum class Answer { None, CursorStyle, SgrReadBack, SynchronizedOutput, CursorVisible, Secondary, StatusReport };
    struct Parsed {
        std::size_t length = 0;      // 0: more bytes are needed
        std::optional<PcKey> key;    // nothing: the bytes are dropped
        bool tooLong = false;        // the sequence goes on past its first bytes: pass over its rest
        Answer answer = Answer::None;
        int answerValue = 0;
        int secondValue = 0;
    };
    Parsed parse(std::string_view bytes, bool finalBytes) const;
    Parsed parseEscape(std::string_view bytes, bool finalBytes) const;
    Parsed parseCsi(std::string_view bytes, std::size_t start, bool alt, bool finalBytes) const;
    static std::optional<Parsed> parseStatusReport(std::string_view bytes, bool finalBytes);
    Parsed parseSs3(std::string_view bytes, std::size_t start, bool alt, bool finalBytes) const;
    Parsed parseUtf8(std::string_view bytes, bool finalBytes) const;
    // A CSI or SS3 sequence whose end is not among the bytes looked at.
    static Parsed unfinished(std::string_view bytes, bool finalBytes);
    std::optional<PcKey> plainByte(std::uint8_t byte) const;
    void drain(std::deque<PcKey>& keys, bool finalBytes);

    KeyFamily family_;
    std::uint8_t eraseCharacter_;
    std::string pending_;
    bool skippingLongSequence_ = false;
    TerminalAnswers answers_;
};

}  // namespace tallyvox::platform::posix
