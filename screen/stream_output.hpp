// The console's texts on a redirected standard output: teletype bytes, with
// the output column kept for the new-row test, and line ends as CR LF.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/byte_scan.hpp"
#include "platform/platform.hpp"
#include "screen/frame_pacer.hpp"

namespace tallyvox::screen {

class StreamOutput {
public:
    explicit StreamOutput(platform::StandardStreams& streams) : streams_(streams) {}

    // One item, placed by the new-row test at the output column. The pacer is
    // the console's, handed in with the call (see TextConsole).
    void writeText(std::string_view text, FramePacer& pacer) {
        // The line sent last begins again: it goes out again in one piece at its line end.
        if (text.size() == againLength_ && platform::bytes::sameBytes(line_.data(), text.data(), text.size())) {
            pending_ = true;
            againLength_ = kNoLine;
        } else {
            sendPending();
            writeBytes(text);
        }
        pacer.unshownWrite();
    }
    void endLine() {
        if (!pending_) return endLineAfterWrites();
        pending_ = false;
        againLength_ = lineLength_;  // the output column is 1 again after it, as it was before
        send(std::string_view(line_.data(), lineLength_ + kOutputLineEnd.size()));
    }
    // The text and a line end `times` over, as that many calls of writeText
    // and endLine would send them, when the text begins the line sent last
    // again and no write is held like a frame: then the line goes out `times`
    // over, as few copies as the buffer allows, and the answer is true.
    // Otherwise nothing is sent, and the answer is false.
    bool sendLineAgain(std::string_view text, std::uint64_t times, const FramePacer& pacer) {
        if (text.size() != againLength_ || pacer.holdsUnshownWrites() ||
            !platform::bytes::sameBytes(line_.data(), text.data(), text.size()))
            return false;
        sendLineTimes(times);
        return true;
    }
    // The bytes as they are: the reports of the ending.
    void writeTeletype(std::string_view text) {
        sendPending();
        send(text);
    }
    // A text held back for its line end goes out now.
    void sendPending() {
        if (!pending_) return;
        pending_ = false;
        writeBytes(std::string_view(line_.data(), lineLength_));
    }

private:
    static constexpr int kOutputWidth = 80;  // for the new-row test
    static constexpr std::string_view kOutputLineEnd = "\r\n";
    static constexpr std::size_t kNoLine = ~std::size_t(0);  // no text is that long

    void send(std::string_view bytes) {
        streams_.writeOutput(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    void writeBytes(std::string_view text);
    void endLineAfterWrites();
    // Pre: the line may begin again (againLength_ is its length).
    void sendLineTimes(std::uint64_t times);

    platform::StandardStreams& streams_;  // held, so a text costs no look-up
    int outputColumn_ = 1;                // for the new-row test
    std::string outputBytes_;

    // The last line that was one plain text written from column 1 and its line
    // end: those bytes, kept in place (the text fits the 80 columns), are sent
    // again in one piece when the same text starts a line.
    std::array<char, kOutputWidth + kOutputLineEnd.size()> line_{};
    std::size_t lineLength_ = 0;  // of its text
    bool textWritten_ = false;    // the text stands alone on its line so far
    // The length of that line's text while it may begin again (its line end
    // followed, and the output column is 1), or kNoLine: one comparison tells
    // whether a text starts that line again.
    std::size_t againLength_ = kNoLine;
    bool pending_ = false;  // the line's text, written again and held back for its line end
    // The line as it stands over and over, for sendLineTimes, in whole
    // copies; its memory kept, so a run allocates nothing.
    std::string lineTimes_;
};

}  // namespace tallyvox::screen
