#include "screen/stream_output.hpp"

#include <algorithm>
#include <cstring>

#include "platform/byte_scan.hpp"

namespace tallyvox::screen {

void StreamOutput::endLineAfterWrites() {
    send(kOutputLineEnd);
    outputColumn_ = 1;
    againLength_ = textWritten_ ? lineLength_ : kNoLine;
    textWritten_ = false;
}

void StreamOutput::sendLineTimes(std::uint64_t times) {
    // At most this many bytes in one copy, so that a long run needs no more memory.
    constexpr std::size_t kCopyBytes = 16 * 1024;
    const std::string_view line(line_.data(), lineLength_ + kOutputLineEnd.size());
    const std::uint64_t linesPerCopy = std::max<std::size_t>(1, kCopyBytes / line.size());
    const std::uint64_t linesNow = std::min(times, linesPerCopy);
    // The copies held already are of this line: they are let go when it changes.
    for (std::uint64_t held = lineTimes_.size() / line.size(); held < linesNow; ++held) lineTimes_.append(line);
    for (std::uint64_t left = times; left > 0;) {
        const std::uint64_t lines = std::min(left, linesPerCopy);
        send(std::string_view(lineTimes_.data(), std::size_t(lines) * line.size()));
        left -= lines;
    }
}

void StreamOutput::writeBytes(std::string_view text) {
    textWritten_ = false;
    againLength_ = kNoLine;
    if (text.empty()) return;
    const int length = int(text.size());
    if (length > kOutputWidth + 1 - outputColumn_ && outputColumn_ != 1) {
        send(kOutputLineEnd);
        outputColumn_ = 1;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The common case, a text with no code that moves the column its own way
    // (9 to 13), goes out as it is. Most texts have no code below 14 at all,
    // which one pass of minimums, many bytes at a time, tells.
    if (platform::bytes::lowestByte(bytes, text.size()) >= 14 ||
        std::none_of(bytes, bytes + length, [](std::uint8_t code) { return code >= 9 && code <= 13; })) {
        send(text);
        if (outputColumn_ == 1 && length <= kOutputWidth) {
            if (text.data() != line_.data()) {  // not when it is sent again
                std::memcpy(line_.data(), text.data(), text.size());
                lineTimes_.clear();  // its memory kept
            }
            std::copy(kOutputLineEnd.begin(), kOutputLineEnd.end(), line_.begin() + length);
            lineLength_ = text.size();
            textWritten_ = true;
        }
        outputColumn_ += length;
        return;
    }
    std::string& out = outputBytes_;  // kept, so a write of an item allocates nothing
    out.clear();
    for (const char character : text) {
        switch (std::uint8_t(character)) {
            case 10:
            case 13:
                out += kOutputLineEnd;
                outputColumn_ = 1;
                break;
            case 11:
            case 12:
                out += character;
                outputColumn_ = 1;
                break;
            case 9:
                out += character;
                outputColumn_ = (outputColumn_ - 1) / 8 * 8 + 9;
                break;
            default:
                out += character;
                ++outputColumn_;
                break;
        }
    }
    send(out);
}

}  // namespace tallyvox::screen
