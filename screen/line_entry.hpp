#pragma once

#include <string>

namespace tallyvox::screen {

class TextConsole;

// The keyboard line entry: one line typed at the cursor, echoed there in the
// colours in force, until Enter; gives the text with its blanks at both ends removed.
std::string readLineEntry(TextConsole& console);

}  // namespace tallyvox::screen
