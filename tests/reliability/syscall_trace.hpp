// The program run under strace, and what its trace says about the files it
// touched: every open for writing, every attempt to create, truncate, rename
// or remove.
#pragma once

#include <string>
#include <vector>

namespace tallyvox::testing {

struct TracedOpen {
    std::string path;
    std::string flags;  // as strace writes them: O_RDONLY|O_CLOEXEC
    bool succeeded = false;
    bool forWriting() const;
    bool createsOrTruncates() const;
};

struct SyscallTrace {
    std::vector<TracedOpen> opens;
    // Whole lines of calls that created, truncated, renamed or removed something.
    // A call that failed changed nothing (a sanitizer's runtime tries to make
    // the folders of its report path, which exist).
    std::vector<std::string> changes;
};

// The command to put before the program: traces every process it starts into
// files beginning with prefix (one per process).
std::vector<std::string> straceWrapper(const std::string& prefix);

// Reads every trace file beginning with prefix.
SyscallTrace readTrace(const std::string& prefix);

}  // namespace tallyvox::testing
