// Which questions a terminal is asked, and what its answers tell of its
// colours: a question a terminal is known not to understand is not asked of
// it (some log each one, some print it), known by its TERM or by its answer
// to DA2, which is asked with the first questions. Measured
// under Xvfb (docs/terminals.md). No operating system here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/terminal/colour_depth.hpp"
#include "platform/posix/terminal/escape_sequences.hpp"
#include "platform/posix/terminal/term_names.hpp"
#include "platform/posix/terminal/terminal_answers.hpp"

namespace tallyvox::platform::posix {

// PuTTY and pterm answer DA2 with "> 0 ; 136 ; 0 c", whatever TERM says; they
// show 24-bit colour, answer no DECRQSS or DECRQM, and print a DCS's text.
constexpr bool isPuttyByAnswer(const SecondaryAttributes& who) { return who.kind == 0 && who.version == 136; }
// zutty answers DA2 with "> 64 ; 0 ; 0 c" and calls itself xterm-256color; it
// shows 24-bit colour, takes no cursor shapes and logs every DECRQM and
// DECSCUSR it gets.
constexpr bool isZuttyByAnswer(const SecondaryAttributes& who) { return who.kind == 64 && who.version == 0; }
// Before it has answered, its ZUTTY_VERSION with the TERM it sets is a hint
// (the variable leaks into tmux, screen and the terminals started from it,
// whose TERM differs or whose DA2 answer puts it right): it is then not asked
// the cursor's visibility, and gets no cursor shape until it has said who it is.
constexpr bool mayBeZutty(std::string_view term, std::string_view zuttyVersion) {
    return !zuttyVersion.empty() && term == "xterm-256color";
}

// Konsole and its family (qterminal, cool-retro-term: their widget is
// Konsole's) answer DA2 with version 115; they answer no DECRQSS or DECRQM,
// and qterminal prints what it does not parse of them ("$qmp" over the picture).
constexpr bool isKonsoleFamilyByAnswer(const SecondaryAttributes& who) { return who.version == 115; }

// terminology answers DA2 with kind 61 and logs every DECRQSS and DECRQM it
// does not know (all of them).
constexpr bool isTerminologyByAnswer(const SecondaryAttributes& who) { return who.kind == 61; }

// Nothing is asked of the Linux console (it knows none of the questions) nor of
// st (it logs DA2, DECRQM and window requests, and answers neither DSR 5 nor DECRQSS).
constexpr bool asksNothing(std::string_view term) { return isLinuxConsole(term) || isSt(term); }

// The terminals that log a request to resize their text area they cannot carry out.
constexpr bool takesNoResizeRequest(std::string_view term) { return isSt(term) || term == "xterm-kitty"; }

// The first questions, asked before the run changes anything they ask about:
// the cursor's style and whether it shows, and who the terminal is; DSR 5
// ends their answers.
inline std::string firstQuestions(bool askVisibility) {
    std::string questions(esc::kAskCursorStyle);
    if (askVisibility) questions += esc::kAskCursorVisible;
    questions += esc::kAskSecondaryAttributes;
    questions += esc::kAskStatus;
    return questions;
}

// The questions once the terminal has said who it is (nothing when it said
// nothing, within the bound); DSR 5 ends their answers. Empty: nothing to ask.
inline std::string detailQuestions(const std::optional<SecondaryAttributes>& who) {
    if (who && (isPuttyByAnswer(*who) || isKonsoleFamilyByAnswer(*who) || isTerminologyByAnswer(*who))) return "";
    std::string questions(esc::kAskColourDepth);
    if (!who || !isZuttyByAnswer(*who)) questions += esc::kAskSynchronizedOutput;
    questions += esc::kAskStatus;
    return questions;
}

// The depth a terminal's answers show: the SGR it read back, else what is known
// of it by its TERM (st) or its DA2 answer (PuTTY, zutty), else nothing.
constexpr std::optional<ColourDepth> answeredDepth(std::string_view term, const TerminalAnswers& answers) {
    if (answers.sgrReadBack) return answers.sgrReadBack;
    if (isSt(term)) return ColourDepth::TrueColour;
    if (answers.secondary && (isPuttyByAnswer(*answers.secondary) || isZuttyByAnswer(*answers.secondary))) return ColourDepth::TrueColour;
    return std::nullopt;
}

}  // namespace tallyvox::platform::posix
