// A folder that stands, through LD_LIBRARY_PATH, in front of the system's
// copy of a library the program loads while it runs: the run-time linker
// looks there first, so the program meets a broken library of that name
// just as it would on a machine where the real one is damaged or wrong.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_directory.hpp"

namespace tallyvox::testing {

enum class LibraryBreak {
    None,             // the system's own library is found
    NotALibrary,      // a file of that name that cannot be loaded at all
    OtherFunctions,   // a real shared library, loaded, without the functions wanted
};

struct BrokenLibraryCase {
    std::string name;
    LibraryBreak fault;
};

inline const std::vector<BrokenLibraryCase>& brokenLibraryCases() {
    static const std::vector<BrokenLibraryCase> cases = {
        {"the system's library", LibraryBreak::None},
        {"a file that is no library", LibraryBreak::NotALibrary},
        {"a library without the functions", LibraryBreak::OtherFunctions},
    };
    return cases;
}

class BrokenLibrary {
public:
    // Pre: soname is the name the program loads, as libcups.so.2.
    BrokenLibrary(const std::string& soname, LibraryBreak fault) : fault_(fault) {
        if (fault == LibraryBreak::NotALibrary) folder_.write(soname, "not a shared object\n");
        if (fault == LibraryBreak::OtherFunctions) {
            std::filesystem::copy_file(TALLYVOX_OTHER_LIBRARY, folder_.path() / soname);
        }
    }

    // What the program's environment gets: nothing when the library is the system's.
    std::vector<std::pair<std::string, std::string>> environment() const {
        if (fault_ == LibraryBreak::None) return {};
        return {{"LD_LIBRARY_PATH", folder_.path().string()}};
    }

private:
    TempDirectory folder_;
    LibraryBreak fault_;
};

}  // namespace tallyvox::testing
