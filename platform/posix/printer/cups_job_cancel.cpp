#include "platform/posix/printer/cups_job_cancel.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/posix/process/monotonic_clock.hpp"
#include "platform/posix/process/posix_signals.hpp"

namespace tallyvox::platform::posix {
namespace {

// The whole request, HTTP header and IPP message, as it goes on the wire.
struct PreparedCancel {
    sockaddr_storage address{};
    socklen_t addressLength = 0;
    std::array<char, 4096> bytes{};
    std::size_t length = 0;
};

// Written only while no ending signal can send it (the action detached).
PreparedCancel gCancel;

long long monotonicMs() { return static_cast<long long>(monotonicNowMs()); }

// Waits until the socket has one of the events (or an error or hang-up, which
// the next call then meets); false once the deadline has passed.
bool waitFor(int fd, short events, long long deadline) {
    for (;;) {
        const long long left = deadline - monotonicMs();
        if (left <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool connectWithin(int fd, long long deadline) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&gCancel.address), gCancel.addressLength) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    if (!waitFor(fd, POLLOUT, deadline)) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool sendWithin(int fd, long long deadline) {
    std::size_t sent = 0;
    while (sent < gCancel.length) {
        const ssize_t written = ::send(fd, gCancel.bytes.data() + sent, gCancel.length - sent, MSG_NOSIGNAL);
        if (written > 0) {
            sent += static_cast<std::size_t>(written);
        } else if (written < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
}

// The server answers once it has cancelled the job: the first bytes of the
// answer are enough, and the connection may close before the rest is read.
bool awaitAnswerWithin(int fd, long long deadline) {
    std::array<char, 256> answer{};
    while (waitFor(fd, POLLIN, deadline)) {
        const ssize_t got = ::recv(fd, answer.data(), answer.size(), 0);
        if (got >= 0 || errno != EINTR) return got > 0;
    }
    return false;
}

// The ending signals' action: async-signal-safe calls only.
void sendPreparedCancel() {
    const long long deadline = monotonicMs() + kSignalCancelBound.count();
    const int fd = ::socket(gCancel.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const bool answered = fd >= 0 && connectWithin(fd, deadline) && sendWithin(fd, deadline) &&
                          awaitAnswerWithin(fd, deadline);
    if (fd >= 0) ::close(fd);
    // The terminals are given back by now: the line stands on a line of its own.
    if (!answered) {
        static constexpr char kNotCancelled[] = "tallyvox: the print job could not be cancelled\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kNotCancelled, sizeof kNotCancelled - 1);
    }
}

bool appendPrepared(std::string_view text) {
    if (gCancel.length + text.size() > gCancel.bytes.size()) return false;
    std::memcpy(gCancel.bytes.data() + gCancel.length, text.data(), text.size());
    gCancel.length += text.size();
    return true;
}

ssize_t collectIpp(void* context, ipp_uchar_t* data, size_t bytes) {
    auto* message = static_cast<std::string*>(context);
    message->append(reinterpret_cast<const char*>(data), bytes);
    return static_cast<ssize_t>(bytes);
}

// The IPP Cancel-Job message for the job, in its wire form.
std::string cancelMessage(const CupsFunctions& cups, const std::string& printerUri, int jobId) {
    ipp_t* request = cups.ippNewRequest(IPP_OP_CANCEL_JOB);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri.c_str());
    cups.ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cups.cupsUser());
    std::string message;
    cups.ippSetState(request, IPP_STATE_IDLE);
    ipp_state_t state = IPP_STATE_IDLE;
    while (state != IPP_STATE_DATA && state != IPP_STATE_ERROR) {
        state = cups.ippWriteIO(&message, collectIpp, 1, nullptr, request);
    }
    cups.ippDelete(request);
    return state == IPP_STATE_DATA ? message : std::string();
}

// The Host field the server checks: the name the connection was made to, and its port.
std::string hostField(const CupsFunctions& cups, http_t* http) {
    std::array<char, 256> name{};
    cups.httpGetHostname(http, name.data(), static_cast<int>(name.size()));
    const bool numericIpv6 = std::strchr(name.data(), ':') != nullptr;  // bracketed in a Host field
    std::string host;
    host.append(numericIpv6 ? "[" : "").append(name.data()).append(numericIpv6 ? "]" : "");
    const int port = cups.httpAddrPort(const_cast<http_addr_t*>(cups.httpGetAddress(http)));
    if (port > 0) host.append(":").append(std::to_string(port));
    return host;
}

}  // namespace

void cancelJobAtEndingSignal(const CupsFunctions& cups, http_t* http, const std::string& printerUri, int jobId) {
    keepJobAtEndingSignal();
    const http_addr_t* address = cups.httpGetAddress(http);
    if (!address || cups.httpIsEncrypted(http)) return;
    const std::string message = cancelMessage(cups, printerUri, jobId);
    if (message.empty()) return;
    const int addressLength = cups.httpAddrLength(address);
    if (addressLength <= 0 || static_cast<std::size_t>(addressLength) > sizeof gCancel.address) return;

    gCancel = PreparedCancel{};
    std::memcpy(&gCancel.address, address, static_cast<std::size_t>(addressLength));
    gCancel.addressLength = static_cast<socklen_t>(addressLength);
    const char* credentials = cups.httpGetAuthString(http);
    std::string header = "POST /jobs/ HTTP/1.1\r\nHost: " + hostField(cups, http) +
                         "\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(message.size()) +
                         "\r\nConnection: close\r\n";
    if (credentials && *credentials) header += std::string("Authorization: ") + credentials + "\r\n";
    header += "\r\n";
    if (!appendPrepared(header) || !appendPrepared(message)) return;
    signals::attachEndingAction(sendPreparedCancel);
}

void keepJobAtEndingSignal() { signals::detachEndingAction(); }

}  // namespace tallyvox::platform::posix
