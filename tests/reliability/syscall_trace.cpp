#include "syscall_trace.hpp"

#include <filesystem>
#include <fstream>
#include <regex>

namespace tallyvox::testing {
namespace {

// Every call that can make, cut, move or take away a file or a folder.
constexpr const char* kChangingCalls =
    "creat,truncate,ftruncate,rename,renameat,renameat2,unlink,unlinkat,rmdir,mkdir,mkdirat,"
    "link,linkat,symlink,symlinkat,mknod,mknodat,memfd_create";

}  // namespace

bool TracedOpen::forWriting() const {
    return flags.find("O_WRONLY") != std::string::npos || flags.find("O_RDWR") != std::string::npos;
}

bool TracedOpen::createsOrTruncates() const {
    return flags.find("O_CREAT") != std::string::npos || flags.find("O_TRUNC") != std::string::npos ||
           flags.find("O_TMPFILE") != std::string::npos;
}

std::vector<std::string> straceWrapper(const std::string& prefix) {
    return {"strace", "-f", "-ff", "-qq", "-o", prefix, "-e", "signal=none",
            "-e", std::string("trace=open,openat,openat2,") + kChangingCalls};
}

SyscallTrace readTrace(const std::string& prefix) {
    const std::filesystem::path base(prefix);
    // open("path", FLAGS...) = N  /  openat(AT_FDCWD, "path", FLAGS...) = N  /  openat2(.., "path", {flags=...}, ..) = N
    static const std::regex openCall(R"re(^open(at2?)?\((?:[^,]*, )?"((?:[^"\\]|\\.)*)", \{?(?:flags=)?([A-Z0-9_|]+).*\) += (-?\d+))re");
    static const std::regex changingCall("^(" + std::regex_replace(std::string(kChangingCalls), std::regex(","), "|") + ")\\(");
    SyscallTrace trace;
    for (const auto& entry : std::filesystem::directory_iterator(base.parent_path())) {
        if (!entry.path().filename().string().starts_with(base.filename().string())) continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            std::smatch match;
            if (std::regex_search(line, match, openCall)) {
                trace.opens.push_back({match[2], match[3], std::stol(match[4]) >= 0});
            } else if (std::regex_search(line, changingCall)) {
                trace.changes.push_back(line);
            }
        }
    }
    return trace;
}

}  // namespace tallyvox::testing
