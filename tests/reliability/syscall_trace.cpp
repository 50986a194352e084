/*
 * Builds the strace command that goes before a program, then sorts the trace files it leaves into
 * two lists. straceWrapper asks for the opens and the calls in kChangingCalls, and readTrace
 * splits that same constant to recognise them, so the two stay in step. Opens are parsed and kept
 * even when they failed; other calls are kept as whole lines, only on success. Calls traced after
 * readTrace has read a file are missed.
 */
#include "syscall_trace.hpp"

#include <filesystem>
#include <fstream>
#include <cctype>
#include <optional>
#include <set>
#include <string_view>

namespace tallyvox::testing {
namespace {

// Every call that can make, cut, move or take away a file or a folder.
constexpr const char* kChangingCalls =
    "creat,truncate,ftruncate,rename,renameat,renameat2,unlink,unlinkat,rmdir,mkdir,mkdirat,"
    "link,linkat,symlink,symlinkat,mknod,mknodat,memfd_create";

}  // namespace

// Judges the flag text alone, so a failed open answers true as well; succeeded tells the two
// apart.
bool TracedOpen::forWriting() const {
    return flags.find("O_WRONLY") != std::string::npos || flags.find("O_RDWR") != std::string::npos;
}

bool TracedOpen::createsOrTruncates() const {
    return flags.find("O_CREAT") != std::string::npos || flags.find("O_TRUNC") != std::string::npos ||
           flags.find("O_TMPFILE") != std::string::npos;
}

std::vector<std::string> straceWrapper(const std::string& prefix) {
    // With -ff each process writes its own file and its lines carry no process number, so a line
    // begins with the call's name, as parseOpen and readTrace need.
    return {"strace", "-f", "-ff", "-qq", "-o", prefix, "-e", "signal=none",
            "-e", std::string("trace=open,openat,openat2,") + kChangingCalls};
}

// One traced open: open("path", FLAGS) = N, openat(AT_FDCWD, "path", FLAGS) = N,
// openat2(AT_FDCWD, "path", {flags=FLAGS, ...}, 24) = N.
// The call's result, after its closing parenthesis (strace pads short lines
// with blanks before the "="), is not -1.
static bool succeeded(const std::string& line) {
    // In "= -1 ENOENT (No such file or directory)" the last parenthesis closes the error text;
    // nothing follows it, so the search below finds no "=" and the call counts as failed.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    const std::size_t equals = line.find_first_not_of(' ', close + 1);
    if (equals == std::string::npos || line[equals] != '=') return false;
    const std::size_t result = line.find_first_not_of(' ', equals + 1);
    return result != std::string::npos && line[result] != '-' && line[result] != '?';
}

static std::optional<TracedOpen> parseOpen(const std::string& line) {
    if (!line.starts_with("open(") && !line.starts_with("openat(") && !line.starts_with("openat2(")) return std::nullopt;
    const std::size_t quote = line.find('"');
    if (quote == std::string::npos) return std::nullopt;
    TracedOpen open;
    std::size_t at = quote + 1;
    for (; at < line.size() && line[at] != '"'; ++at) {
        // A backslash takes the next character along, so an escaped quote does not end the path.
        // Escapes stay as strace wrote them.
        if (line[at] == '\\' && at + 1 < line.size()) open.path += line[at++];
        open.path += line[at];
    }
    at = line.find_first_not_of(", {", at + 1);
    if (at != std::string::npos && line.compare(at, 6, "flags=") == 0) at += 6;
    while (at < line.size() && (std::isupper(static_cast<unsigned char>(line[at])) || std::isdigit(static_cast<unsigned char>(line[at])) ||
                                line[at] == '_' || line[at] == '|'))
        open.flags += line[at++];
    open.succeeded = succeeded(line);
    return open;
}

SyscallTrace readTrace(const std::string& prefix) {
    const std::filesystem::path base(prefix);
    std::set<std::string> changingCalls;
    for (std::string_view calls = kChangingCalls; !calls.empty();) {
        // The last name has no comma after it: min turns npos into the remaining length, and the
        // rest becomes empty, ending the loop.
        const std::size_t comma = std::min(calls.find(','), calls.size());
        changingCalls.emplace(calls.substr(0, comma));
        calls.remove_prefix(std::min(comma + 1, calls.size()));
    }
    SyscallTrace trace;
    // Folder order is unspecified, so records of different processes are not in order of time. The
    // prefix must have a folder part, since an empty path cannot be iterated.
    for (const auto& entry : std::filesystem::directory_iterator(base.parent_path())) {
        if (!entry.path().filename().string().starts_with(base.filename().string())) continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            if (auto open = parseOpen(line)) {
                trace.opens.push_back(std::move(*open));
            } else if (changingCalls.contains(line.substr(0, line.find('('))) && succeeded(line)) {
                trace.changes.push_back(line);
            }
        }
    }
    return trace;
}

}  // namespace tallyvox::testing
