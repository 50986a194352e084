// The report's bytes as a print server's text document takes them: UTF-8, so
// that the server's own filters lay the text out for whatever printer it drives,
// with its lines ended the Unix way.
#pragma once

#include <cstdint>
#include <array>
#include <string_view>

namespace tallyvox::platform::posix {

// Backspace, tab, line feed, form feed and carriage return stay the controls
// they are; every other byte is its code page 437 character (1 is a smiling
// face, 127 a house, 176 a light shade).
std::string_view printedUtf8(std::uint8_t byte);

// The report's line end (carriage return, line feed) becomes the line feed
// alone: a text filter takes the carriage return for a line end of its own,
// and indents the next line twice. A carriage return that no line feed
// follows stays, as do every other control and every glyph (printedUtf8).
class TextDocumentBytes {
public:
    // The document's bytes for the report's next byte; empty while a
    // carriage return waits to see what follows it.
    std::string_view next(std::uint8_t byte);
    // What still waits when the report ends.
    std::string_view end();

private:
    bool carriageReturnWaits_ = false;
    std::array<char, 8> out_{};  // a carriage return and one glyph (at most 3 bytes)
};

}  // namespace tallyvox::platform::posix
