/*
 * Turns printer bytes into UTF-8 text, keeping five layout controls and making the rest glyphs. A
 * carriage return is held until the next byte: before a line feed it is dropped, otherwise it goes
 * out ahead of that byte's text. After the last byte, end() gives up one still waiting.
 */
#include "platform/posix/printer/printed_text.hpp"

#include <algorithm>
#include <array>

#include "platform/code_page_437.hpp"

namespace tallyvox::platform::posix {
namespace {

constexpr std::uint8_t kCarriageReturn = 13, kLineFeed = 10;

constexpr std::array<char, 32> kControls = [] {
    std::array<char, 32> controls{};
    for (const char control : {'\b', '\t', '\n', '\f', '\r'}) controls[static_cast<unsigned char>(control)] = control;
    return controls;
}();

}  // namespace

std::string_view printedUtf8(std::uint8_t byte) {
    // A zero entry marks a control that prints as a glyph.
    if (byte < kControls.size() && kControls[byte] != 0) return {&kControls[byte], 1};
    return glyphUtf8(byte);
}

std::string_view TextDocumentBytes::next(std::uint8_t byte) {
    if (!carriageReturnWaits_) {
        carriageReturnWaits_ = byte == kCarriageReturn;
        return carriageReturnWaits_ ? std::string_view() : printedUtf8(byte);
    }
    if (byte == kLineFeed) {
        carriageReturnWaits_ = false;
        return printedUtf8(byte);
    }
    // The waiting carriage return stood alone; this byte may be another.
    carriageReturnWaits_ = byte == kCarriageReturn;
    // Bytes 13, 13, 10 give nothing, then "\r", then "\n".
    const std::string_view glyph = carriageReturnWaits_ ? std::string_view() : printedUtf8(byte);
    out_[0] = '\r';
    std::copy(glyph.begin(), glyph.end(), out_.begin() + 1);
    // The view points into out_, so a later call may overwrite it.
    return {out_.data(), 1 + glyph.size()};
}

std::string_view TextDocumentBytes::end() {
    const bool waited = carriageReturnWaits_;
    carriageReturnWaits_ = false;
    return waited ? printedUtf8(kCarriageReturn) : std::string_view();
}

}  // namespace tallyvox::platform::posix
