#pragma once

#include <string>

namespace tallyvox::screen {

class TextConsole;

// The keyboard line entry: one line typed at the cursor, echoed and edited in
// place in the colours in force, until Enter; gives its one text (blanks at
// both ends removed, or kept inside double quotes). A line of more than one
// item shows "Redo from start" and is taken again below. Ctrl-C and Ctrl-Break
// leave the cursor after the typed text and raise the break failure; a
// redirected standard input that ends inside the entry raises "Input past end of file".
std::string readLineEntry(TextConsole& console);

}  // namespace tallyvox::screen
