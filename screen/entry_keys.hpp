// What each key does in the line entry: one table for the keys with a
// character code and one for the keys the keyboard gives without one.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace tallyvox::screen {

enum class EntryAction {
    Typed,             // the character joins the typed-ahead group
    Accept,            // Enter
    DeleteLeft,        // Backspace, Ctrl-H
    DeleteHere,        // Del
    Tab,               // blanks to the next multiple of 8
    ToggleInsert,      // Ins, Ctrl-R
    Left,              // Left, Ctrl-]
    Right,             // Right, Ctrl-backslash
    Home,              // Home, Ctrl-K
    End,               // End, Ctrl-N
    WordLeft,          // Ctrl-Left, Ctrl-B
    WordRight,         // Ctrl-Right, Ctrl-F
    DeleteToEnd,       // Ctrl-End, Ctrl-E
    Erase,             // Esc, Ctrl-U
    Nothing,           // Ctrl-J, Ctrl-Enter
    ToggleKeyLine,     // Ctrl-T: the function-key line
    Break,             // Ctrl-C, Ctrl-Break
    Silent,            // F1 to F12: nothing, no beep
    Beep,              // a key the entry refuses with the warning beep
    Ignored,           // a key the console does not know: nothing at all
};

// The action of a character code, as a key gives it or as a byte of a
// redirected standard input. Code 0 is no character: ignored.
EntryAction entryActionOfCharacter(std::uint8_t code);

// The action of a key of the keyboard.
EntryAction entryActionOfKey(const platform::PcKey& key);

// The keys that switch insert mode off before they act.
constexpr bool switchesInsertOff(EntryAction action) {
    switch (action) {
        case EntryAction::Accept: case EntryAction::Left: case EntryAction::Right: case EntryAction::Home:
        case EntryAction::End: case EntryAction::WordLeft: case EntryAction::WordRight:
        case EntryAction::DeleteToEnd: case EntryAction::Erase: case EntryAction::Nothing:
        case EntryAction::Break:
            return true;
        default: return false;
    }
}

}  // namespace tallyvox::screen
