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
#include "platform/posix/terminal/key_family.hpp"
#include "platform/posix/terminal/terminal_answers.hpp"

namespace tallyvox::platform::posix {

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
