// A server of the test's own on 127.0.0.1 at a free port that takes every
// connection and answers it one byte at a time, never finishing: a print
// server that is slow rather than silent. It stops by itself after its run
// bound, and when the object goes.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/loopback_listener.hpp"

namespace tallyvox::testing {

class DrippingServer {
public:
    // One byte of the answer every `interval` to each connection.
    explicit DrippingServer(std::chrono::milliseconds interval,
                            std::chrono::seconds runBound = std::chrono::seconds(60))
        : interval_(interval), runBound_(runBound) {
        listener_.startServing([this] { serve(); });
    }
    ~DrippingServer() {
        listener_.stop();
    }
    DrippingServer(const DrippingServer&) = delete;
    DrippingServer& operator=(const DrippingServer&) = delete;

    bool ready() const { return listener_.ready(); }
    std::string address() const { return listener_.address(); }
    // Connections taken so far.
    int connections() const { return connections_; }

private:
    // The start of a real answer, sent for ever: the client waits for more.
    static constexpr std::string_view kAnswer = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nX-Padding: ";

    void serve() {
        struct Client {
            int fd;
            std::size_t sent;
        };
        std::vector<Client> clients;
        const auto end = std::chrono::steady_clock::now() + runBound_;
        auto nextByte = std::chrono::steady_clock::now() + interval_;
        while (!listener_.stopping() && std::chrono::steady_clock::now() < end) {
            pollfd listening{listener_.fd(), POLLIN, 0};
            if (::poll(&listening, 1, 10) > 0) {
                const int client = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (client >= 0) {
                    clients.push_back({client, 0});
                    ++connections_;
                }
            }
            // What the client sends is read and dropped, so that its writes never wait.
            char request[4096];
            for (const Client& client : clients) {
                while (::recv(client.fd, request, sizeof request, 0) > 0) {
                }
            }
            if (std::chrono::steady_clock::now() < nextByte) continue;
            nextByte += interval_;
            for (Client& client : clients) {
                const char byte = client.sent < kAnswer.size() ? kAnswer[client.sent] : 'x';
                if (::send(client.fd, &byte, 1, MSG_NOSIGNAL) == 1) ++client.sent;
            }
        }
        for (const Client& client : clients) ::close(client.fd);
    }

    std::chrono::milliseconds interval_;
    std::chrono::seconds runBound_;
    ServedListener listener_;
    std::atomic<int> connections_{0};
};

}  // namespace tallyvox::testing
