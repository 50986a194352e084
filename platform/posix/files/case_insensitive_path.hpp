// Finding a path that is not there as typed by matching its components without
// regard to case, one at a time.
#pragma once

#include <string>

namespace tallyvox::platform::posix {

struct PathMatch {
    // OutOfHandles: a directory on the way could not be listed, since no file
    // handle was free; the file may well be there.
    enum class Status { Found, MissingDirectory, MissingFile, OutOfHandles };
    Status status = Status::MissingFile;
    std::string path;  // when Found: the path as it stands on disk
};

// Each component is taken as typed when that name exists; otherwise the names
// of its directory that equal it with the letters a to z taken as A to Z are
// looked at, and the first of them in byte order is taken.
PathMatch matchIgnoringCase(const std::string& path);

// True when a and b differ at most in the case of the letters a to z.
bool equalIgnoringCase(const std::string& a, const std::string& b);

}  // namespace tallyvox::platform::posix
