// A Unix socket that takes every connection and never says a word: the
// kernel completes each connect into the listening queue, and nobody reads.
// A sound server that never answers, for the runs that must not wait on one.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace tallyvox::testing {

class SilentServer {
public:
    explicit SilentServer(const std::filesystem::path& path) : path_(path.string()) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        listening_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 64) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool listening() const { return listening_; }
    std::string address() const { return "unix:" + path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool listening_ = false;
};

}  // namespace tallyvox::testing
