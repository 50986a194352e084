// A pseudo-terminal standing in for a serial printer: the program writes to
// the slave side by its path, the test reads what arrived on the master side.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace tallyvox::testing {

class PtyPrinter {
public:
    PtyPrinter() {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        path_ = ::ttyname(slave_);
        ::tcgetattr(slave_, &modesBefore_);
    }
    ~PtyPrinter() {
        closeMaster();
        ::close(slave_);
    }
    PtyPrinter(const PtyPrinter&) = delete;
    PtyPrinter& operator=(const PtyPrinter&) = delete;

    const std::string& path() const { return path_; }
    int slave() const { return slave_; }
    // Hangs the line up: the slave side's writes fail from now on.
    void closeMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }
    // What has arrived on the master side, read until nothing more comes for quietMs.
    std::string received(int quietMs = 100) const {
        std::string bytes;
        pollfd ready{master_, POLLIN, 0};
        while (::poll(&ready, 1, quietMs) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(master_, buffer, sizeof buffer);
            if (got <= 0) break;
            bytes.append(buffer, std::size_t(got));
        }
        return bytes;
    }
    // Whether the slave side's output and local modes are those it was opened with.
    bool modesAsBefore() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now.c_oflag == modesBefore_.c_oflag && now.c_lflag == modesBefore_.c_lflag;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    termios modesBefore_{};
};

}  // namespace tallyvox::testing
