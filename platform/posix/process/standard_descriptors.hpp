// The three standard descriptors, made to mean what they say before the
// program opens anything: a descriptor 0, 1 or 2 that the caller left closed
// would otherwise be the next one handed out (to the signal wake pipe, the
// terminal, a sound library's log), and the keys or the report would go there.
#pragma once

namespace tallyvox::platform::posix {

// Which of the three the caller left closed.
struct ClosedStandardDescriptors {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens each of 0, 1 and 2 that is closed on /dev/null: for reading 0, for
// writing 1 and 2; tells which were closed, for a run that must not take
// /dev/null for what the caller gave it. Pre: nothing else of the program has
// opened a descriptor yet.
ClosedStandardDescriptors openClosedStandardDescriptors();

}  // namespace tallyvox::platform::posix
