// A listening TCP socket of the test's own on 127.0.0.1 at a free port the
// system picks, closed when the object goes: the front door of the test's
// small servers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>

namespace tallyvox::testing {

class LoopbackListener {
public:
    LoopbackListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0 && ::listen(fd_, 16) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~LoopbackListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Whether it listens; the port is 0 when it does not.
    bool listening() const { return port_ != 0; }
    int fd() const { return fd_; }
    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A listener and the one thread that serves it, for the test's small servers:
// the thread starts once the listener listens, and is told to stop (it looks
// at stopping() between its polls) and waited for.
class ServedListener {
public:
    ServedListener() = default;
    ~ServedListener() { stop(); }
    ServedListener(const ServedListener&) = delete;
    ServedListener& operator=(const ServedListener&) = delete;

    template <typename Serve>
    void startServing(Serve&& serve) {
        if (listener_.listening()) thread_ = std::thread(std::forward<Serve>(serve));
    }
    // The owner calls it first in its own destructor: the thread reads the owner's members.
    void stop() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool stopping() const { return stopping_; }

    bool ready() const { return listener_.listening(); }
    int fd() const { return listener_.fd(); }
    std::string address() const { return listener_.address(); }

private:
    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tallyvox::testing
