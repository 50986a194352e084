// A proxy of the test's own on 127.0.0.1 at a free port in front of a server
// (a private cupsd): it passes every connection on as it is until that
// connection has sent `afterBytes` towards the server, and then fails it in
// the way asked for. Connections that send less (the queries, a cancel on a
// fresh connection) pass whole. It stops when the object goes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/loopback_listener.hpp"

namespace tallyvox::testing {

class FaultyProxy {
public:
    enum class Fault {
        // Takes nothing more from the client and passes nothing more either
        // way: the connection hangs, open, until the client closes it.
        Stall,
        // Passes nothing more towards the server and tells it the client has
        // sent all (a half close); the server's answers still come through.
        CutTowardsServer,
        // Closes both sides: the connection is lost.
        Drop,
        // Passes what follows towards the server one small piece every 100 ms.
        Drip,
        // Passes the whole request on, and the server's first answer after
        // `afterBytes` back; from then on passes nothing more towards the
        // server: the next request on the connection is never answered.
        DeafAfterAnswer,
    };

    FaultyProxy(int serverPort, Fault fault, std::size_t afterBytes)
        : serverPort_(serverPort), fault_(fault), afterBytes_(afterBytes) {
        listener_.startServing([this] { serve(); });
    }
    ~FaultyProxy() {
        listener_.stop();
    }
    FaultyProxy(const FaultyProxy&) = delete;
    FaultyProxy& operator=(const FaultyProxy&) = delete;

    bool ready() const { return listener_.ready(); }
    std::string address() const { return listener_.address(); }
    // Connections that met their fault so far.
    int faulted() const { return faulted_; }

private:
    struct Pair {
        int client = -1;
        int server = -1;
        std::size_t towardsServer = 0;
        bool faulted = false;
        bool clientDone = false;  // nothing more is read from the client
        bool serverDone = false;  // nothing more is read from the server
        std::chrono::steady_clock::time_point nextDrip{};
    };

    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    // Blocking sends: the other side is a test's own client or server on loopback.
    static bool sendAll(int fd, const char* data, std::size_t length) {
        while (length > 0) {
            const ssize_t sent = ::send(fd, data, length, MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data += sent;
            length -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    void accept() {
        const int client = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = loopback(serverPort_);
        if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(client);
            ::close(server);
            return;
        }
        pairs_.push_back(std::make_unique<Pair>(Pair{client, server}));
    }

    void meetFault(Pair& pair) {
        pair.faulted = true;
        ++faulted_;
        switch (fault_) {
            case Fault::Stall: pair.clientDone = pair.serverDone = true; break;
            case Fault::CutTowardsServer:
                pair.clientDone = true;
                ::shutdown(pair.server, SHUT_WR);
                break;
            case Fault::Drop:
                ::shutdown(pair.client, SHUT_RDWR);
                ::shutdown(pair.server, SHUT_RDWR);
                pair.clientDone = pair.serverDone = true;
                break;
            case Fault::Drip: break;
            case Fault::DeafAfterAnswer: pair.clientDone = true; break;
        }
    }

    // From the client towards the server, up to the fault.
    void passFromClient(Pair& pair) {
        const bool dripping = pair.faulted && fault_ == Fault::Drip;
        if (dripping && std::chrono::steady_clock::now() < pair.nextDrip) return;
        char bytes[16384];
        std::size_t room = sizeof bytes;
        if (dripping) room = 16;
        else if (!pair.faulted && fault_ != Fault::DeafAfterAnswer)
            room = std::min(room, afterBytes_ - pair.towardsServer);
        const ssize_t got = ::recv(pair.client, bytes, room, MSG_DONTWAIT);
        if (got == 0) {
            pair.clientDone = true;
            ::shutdown(pair.server, SHUT_WR);
            return;
        }
        if (got < 0) return;
        pair.towardsServer += static_cast<std::size_t>(got);
        sendAll(pair.server, bytes, static_cast<std::size_t>(got));
        pair.nextDrip = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        if (!pair.faulted && fault_ != Fault::DeafAfterAnswer && pair.towardsServer >= afterBytes_) meetFault(pair);
    }

    void passFromServer(Pair& pair) {
        char bytes[16384];
        const ssize_t got = ::recv(pair.server, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got == 0) {
            pair.serverDone = true;
            ::shutdown(pair.client, SHUT_WR);
            return;
        }
        if (got > 0) sendAll(pair.client, bytes, static_cast<std::size_t>(got));
        if (got > 0 && fault_ == Fault::DeafAfterAnswer && !pair.faulted && pair.towardsServer >= afterBytes_) meetFault(pair);
    }

    void serve() {
        while (!listener_.stopping()) {
            std::vector<pollfd> watched{{listener_.fd(), POLLIN, 0}};
            const auto now = std::chrono::steady_clock::now();
            for (const auto& pair : pairs_) {
                const bool resting = pair->faulted && fault_ == Fault::Drip && now < pair->nextDrip;
                const bool stalled = pair->faulted && fault_ == Fault::Stall && pair->client >= 0;
                if (stalled) {
                    // Only the client's close is watched for, and passed on.
                    watched.push_back({pair->client, POLLRDHUP, 0});
                } else {
                    watched.push_back({pair->clientDone || resting ? -1 : pair->client, POLLIN, 0});
                }
                watched.push_back({pair->serverDone ? -1 : pair->server, POLLIN, 0});
            }
            if (::poll(watched.data(), watched.size(), 10) < 0) continue;
            if (watched[0].revents & POLLIN) accept();
            for (std::size_t i = 0; i < pairs_.size() && 1 + 2 * i + 1 < watched.size(); ++i) {
                Pair& pair = *pairs_[i];
                if (pair.faulted && fault_ == Fault::Stall && pair.client >= 0) {
                    if (watched[1 + 2 * i].revents & (POLLRDHUP | POLLHUP | POLLERR)) {
                        ::shutdown(pair.server, SHUT_RDWR);
                        ::shutdown(pair.client, SHUT_RDWR);
                    }
                    continue;
                }
                if (watched[1 + 2 * i].revents && !pair.clientDone) passFromClient(pair);
                if (watched[2 + 2 * i].revents && !pair.serverDone) passFromServer(pair);
            }
        }
        for (const auto& pair : pairs_) {
            ::close(pair->client);
            ::close(pair->server);
        }
    }

    int serverPort_;
    Fault fault_;
    std::size_t afterBytes_;
    ServedListener listener_;
    std::atomic<int> faulted_{0};
    std::vector<std::unique_ptr<Pair>> pairs_;
};

}  // namespace tallyvox::testing
