// Starting a process for a test, set up between fork and exec the one way every
// launcher here needs: in a session and process group of its own (so it has no
// controlling terminal unless it is given one), killed when the test process
// dies even of SIGKILL, leaving no core file, with SIGPIPE at its default and
// its standard streams on the descriptors given.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallyvox::testing {

using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

struct LaunchPlan {
    std::vector<std::string> command;  // the program, looked up on PATH, and its arguments
    EnvironmentChanges environment;    // variables set for it (an empty value removes one)
    std::string directory;             // where it runs; the test's own when empty
    int input = -1;                    // its standard streams; /dev/null where -1
    int output = -1;
    int errors = -1;
    int controllingTerminal = -1;  // a pseudo-terminal's slave side, to be its terminal
    std::vector<int> closedDescriptors;       // of 0, 1 and 2: left closed when it starts
    std::optional<rlim_t> addressSpaceBytes;  // a limit of its virtual memory (ulimit -v)
};

// Starts the process; its id is that of its group too. Throws when it cannot fork.
pid_t launch(const LaunchPlan& plan);

}  // namespace tallyvox::testing
