// The console's texts on a redirected standard output: teletype bytes, with
// the output column kept for the new-row test, and line ends as CR LF.
#pragma once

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
    StreamOutput(platform::StandardStreams& streams, FramePacer& pacer) : streams_(streams), pacer_(pacer) {}

    // One item, placed by the new-row test at the output column.
    void writeText(std::string_view text) {
        // The line sent last begins again: it goes out again in one piece at its line end.
        if (outputColumn_ == 1 && !pending_ && isLastLine(text)) {
            pending_ = true;
        } else {
            sendPending();
            writeBytes(text);
        }
        pacer_.unshownWrite();
    }
    void endLine();
    // The bytes as they are: the reports of the ending.
    void writeTeletype(std::string_view text) {
        sendPending();
        send(text);
    }
    // A text held back for its line end goes out now.
    void sendPending() {
        if (!pending_) return;
        pending_ = false;
        writeBytes(lastLine_.text);
    }

private:
    bool isLastLine(std::string_view text) const {
        return lastLine_.complete && lastLine_.text.size() == text.size() &&
               platform::bytes::sameBytes(lastLine_.text.data(), text.data(), text.size());
    }
    void send(std::string_view bytes) {
        streams_.writeOutput(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    }
    void writeBytes(std::string_view text);

    platform::StandardStreams& streams_;  // held, so a text costs no look-up
    FramePacer& pacer_;
    int outputColumn_ = 1;  // for the new-row test
    std::string outputBytes_;
    bool pending_ = false;  // the last line's text, written again and held back for its line end

    // The last line that was one plain text written from column 1 and its line
    // end, and those bytes, sent again in one piece when the same text starts a line.
    struct LastLine {
        std::string text;
        bool textWritten = false;  // the text stands alone on its line so far
        bool complete = false;     // its line end followed
        std::string bytes;         // the text and its line end
    } lastLine_;
};

}  // namespace tallyvox::screen
