// Every escape sequence the program sends to the terminal, with what it does.
// The renderer and the terminal (its modes, its questions, its restore path)
// send nothing else, the bell aside.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix/terminal/term_names.hpp"

namespace tallyvox::platform::posix::esc {

inline constexpr std::string_view kBeginSynchronized = "\x1b[?2026h";  // hold drawing until the end mark
inline constexpr std::string_view kEndSynchronized = "\x1b[?2026l";    // show what was held, draw as it comes
inline constexpr std::string_view kResetSgr = "\x1b[0m";               // default colours, no attributes
inline constexpr std::string_view kCursorHome = "\x1b[H";              // cursor to row 1, column 1
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";           // blank the whole screen, cursor stays
inline constexpr std::string_view kHideCursor = "\x1b[?25l";           // DECTCEM off
inline constexpr std::string_view kShowCursor = "\x1b[?25h";           // DECTCEM on
inline constexpr std::string_view kCarriageReturn = "\r";              // column 1, ends a pending wrap
inline constexpr std::string_view kLineFeed = "\n";                    // one row down, same column (OPOST off)
inline constexpr std::string_view kBell = "\a";                        // the terminal's bell
// The keys' own modes, as curses programs set them (smkx, rmkx): DECCKM sets the
// cursor keys to application mode (SS3 A to D), DECKPAM the keypad; st sends
// its Ins and Del as the common CSI 2 ~ and CSI 3 ~ only in these modes.
inline constexpr std::string_view kKeypadTransmitOn = "\x1b[?1h\x1b=";   // DECCKM on, DECKPAM
inline constexpr std::string_view kKeypadTransmitOff = "\x1b[?1l\x1b>";  // DECCKM off, DECKPNM
// Questions the terminal answers among the typed bytes.
inline constexpr std::string_view kAskCursorStyle = "\x1b" "P$q q\x1b\\";  // DECRQSS for DECSCUSR: DCS 1 $ r Ps SP q ST
inline constexpr std::string_view kAskSynchronizedOutput = "\x1b[?2026$p";  // DECRQM for mode 2026: CSI ? 2026 ; Ps $ y
inline constexpr std::string_view kAskCursorVisible = "\x1b[?25$p";  // DECRQM for mode 25: CSI ? 25 ; Ps $ y
inline constexpr std::string_view kAskSecondaryAttributes = "\x1b[>c";  // DA2: CSI > Pp ; Pv ; Pc c, who it is
// The background set to the 24-bit colour (1, 2, 3), DECRQSS for SGR (DCS 1 $ r
// parameters m ST: how much of that colour it kept), then SGR reset.
inline constexpr std::string_view kAskColourDepth = "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
inline constexpr std::string_view kAskStatus = "\x1b[5n";  // DSR 5: CSI 0 n, after the answers to what was asked before
// XTWINOPS 8: CSI 8 ; rows ; columns t asks for a text area of that size
// (xterm-class terminals that allow it carry it out; others ignore it).
inline std::string resizeRequest(int rows, int columns) {
    return "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
}
// Built with numbers where they are sent: CSI row ; column H moves the cursor,
// CSI n C moves it n columns right, CSI n D n columns left, CSI ... m sets colours.

// Cursor shapes. Most terminals take DECSCUSR (CSI Ps SP q); the Linux console
// reads CSI Ps q as its keyboard LEDs and takes its own CSI ? Ps c instead.
enum class CursorStyles { Decscusr, LinuxConsole };

struct CursorShapeSequences {
    std::string_view underline;  // overwrite mode
    std::string_view block;      // insert mode
    std::string_view asFound;    // the terminal's default shape (when it did not say which is in force)
};

inline constexpr CursorShapeSequences kDecscusrShapes{
    "\x1b[3 q",  // DECSCUSR 3: blinking underline
    "\x1b[1 q",  // DECSCUSR 1: blinking block
    "\x1b[0 q",  // DECSCUSR 0: the terminal's configured default
};
inline constexpr CursorShapeSequences kLinuxConsoleShapes{
    "\x1b[?2c",  // Linux console cursor type 2: underline
    "\x1b[?4c",  // Linux console cursor type 4: lower half block
    "\x1b[?0c",  // Linux console cursor type 0: default
};

constexpr const CursorShapeSequences& shapesFor(CursorStyles styles) {
    return styles == CursorStyles::LinuxConsole ? kLinuxConsoleShapes : kDecscusrShapes;
}

// DECSCUSR Ps: the cursor style a terminal reported, given back.
inline std::string cursorStyleSequence(int style) { return "\x1b[" + std::to_string(style) + " q"; }

constexpr CursorStyles cursorStylesForTerm(std::string_view term) {
    return isLinuxConsole(term) ? CursorStyles::LinuxConsole : CursorStyles::Decscusr;
}

}  // namespace tallyvox::platform::posix::esc
