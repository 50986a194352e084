/*
 * Moves bytes from the terminal into a queue of keys, from which the other methods take. takeKey
 * and keyWaiting look without waiting, while waitKey blocks until a key comes or the terminal is
 * gone.
 */
#include "platform/posix/posix_keyboard.hpp"

#include <poll.h>
#include <unistd.h>

namespace tallyvox::platform::posix {

void PosixKeyboard::gather(int timeoutMs) {
    if (!terminal_.present()) return;
    pollfd ready{terminal_.fd(), POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) <= 0 || !(ready.revents & POLLIN)) return;
    unsigned char bytes[256];
    const ssize_t got = ::read(terminal_.fd(), bytes, sizeof bytes);
    // A read that returned 0 or -1 adds no key.
    for (ssize_t i = 0; i < got; ++i) {
        const unsigned char byte = bytes[i] == 127 ? 8 : bytes[i];  // the erase character is Backspace
        buffer_.push_back(PcKey{byte, 0, false});
    }
}

std::optional<PcKey> PosixKeyboard::takeKey() {
    gather(0);
    if (buffer_.empty()) return std::nullopt;
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

PcKey PosixKeyboard::waitKey() {
    while (buffer_.empty() && terminal_.present()) gather(-1);
    // Keys still in the buffer are handed out before this answer.
    if (buffer_.empty()) return PcKey{13, 28, false};  // no terminal: Enter
    const PcKey key = buffer_.front();
    buffer_.pop_front();
    return key;
}

bool PosixKeyboard::keyWaiting() {
    gather(0);
    return !buffer_.empty();
}

void PosixKeyboard::flush() {
    // Gathering first also drops what was typed but not yet read, up to 256 bytes.
    gather(0);
    buffer_.clear();
}

}  // namespace tallyvox::platform::posix
