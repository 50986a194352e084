#include "platform/windows/process/windows_streams.hpp"

#include <windows.h>

#include <cstring>

namespace tallyvox::platform::windows {
namespace {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// Writes every byte it can; the code of a refused write is kept in `refused`.
void writeAll(HANDLE handle, const char* data, std::size_t length, std::uint32_t& refused) {
    while (length > 0) {
        DWORD sent = 0;
        const DWORD asked = DWORD(std::min<std::size_t>(length, 1u << 20));
        if (!::WriteFile(handle, data, asked, &sent, nullptr) || sent == 0) {
            refused = ::GetLastError();
            if (refused == 0) refused = ERROR_WRITE_FAULT;
            return;
        }
        data += sent;
        length -= sent;
    }
}

// A standard stream that is no handle at all (a program started with it closed).
bool isMissing(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

}  // namespace

std::string writeRefusalText(std::uint32_t errorCode) {
    switch (errorCode) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
            return "Broken pipe";
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "No space left on device";
        case ERROR_ACCESS_DENIED:
            return "Permission denied";
        case ERROR_INVALID_HANDLE:
            return "Bad file descriptor";
        default:
            return "Input/output error";
    }
}

WindowsStreams::WindowsStreams()
    : input_(::GetStdHandle(STD_INPUT_HANDLE)),
      output_(::GetStdHandle(STD_OUTPUT_HANDLE)),
      inputIsConsole_(isConsole(input_)),
      outputIsConsole_(isConsole(output_)) {}

WindowsStreams::~WindowsStreams() { flushOutput(); }

InputByte WindowsStreams::readInputByte(bool wait) {
    if (inputEnded_ || isMissing(input_)) return {InputStatus::End, 0};
    if (!wait && ::GetFileType(input_) == FILE_TYPE_PIPE) {
        DWORD available = 0;
        // A pipe whose writer has gone has its end to give: the read below meets it.
        if (::PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr) && available == 0)
            return {InputStatus::NoneYet, 0};
    }
    unsigned char byte = 0;
    DWORD got = 0;
    if (::ReadFile(input_, &byte, 1, &got, nullptr) && got == 1) return {InputStatus::Byte, byte};
    inputEnded_ = true;  // the end of a file or a pipe, NUL, or a read refused
    return {InputStatus::End, 0};
}

void WindowsStreams::writeOutput(std::span<const std::uint8_t> bytes) {
    const char* data = reinterpret_cast<const char*>(bytes.data());
    std::lock_guard guard(bufferLock_);
    if (refusedCode_ != 0 || isMissing(output_)) return;  // once refused, nothing more is tried
    if (buffered_ + bytes.size() > kBufferBytes) {
        writeAll(output_, buffer_.data(), buffered_, refusedCode_);
        buffered_ = 0;
        if (refusedCode_ != 0) return;
    }
    if (bytes.size() > kBufferBytes) {
        writeAll(output_, data, bytes.size(), refusedCode_);
        return;
    }
    std::memcpy(buffer_.data() + buffered_, data, bytes.size());
    buffered_ += bytes.size();
}

void WindowsStreams::flushOutput() {
    std::lock_guard guard(bufferLock_);
    if (buffered_ > 0 && refusedCode_ == 0 && !isMissing(output_)) writeAll(output_, buffer_.data(), buffered_, refusedCode_);
    buffered_ = 0;
}

std::optional<std::string> WindowsStreams::outputRefusal() {
    std::lock_guard guard(bufferLock_);
    if (refusedCode_ == 0) return std::nullopt;
    return writeRefusalText(refusedCode_);
}

// A standard error that takes nothing has no one left to tell: the line is dropped.
void WindowsStreams::writeError(std::string_view line) {
    if (holdingErrors_) {
        heldErrors_ += line;
        return;
    }
    writeStandardError(line);
}

void WindowsStreams::writeStandardError(std::string_view text) {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    if (isMissing(error) || text.empty()) return;
    std::uint32_t refused = 0;
    writeAll(error, text.data(), text.size(), refused);
}

}  // namespace tallyvox::platform::windows
