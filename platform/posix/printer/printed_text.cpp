#include "platform/posix/printer/printed_text.hpp"

#include <array>

#include "platform/posix/terminal/code_page_437.hpp"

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
    if (byte < kControls.size() && kControls[byte] != 0) return {&kControls[byte], 1};
    return glyphUtf8(byte);
}

std::string_view TextDocumentBytes::next(std::uint8_t byte) {
    out_.clear();
    if (carriageReturnWaits_ && byte != kLineFeed) out_ += printedUtf8(kCarriageReturn);
    carriageReturnWaits_ = byte == kCarriageReturn;
    if (!carriageReturnWaits_) out_ += printedUtf8(byte);
    return out_;
}

std::string_view TextDocumentBytes::end() {
    out_.clear();
    if (carriageReturnWaits_) out_ += printedUtf8(kCarriageReturn);
    carriageReturnWaits_ = false;
    return out_;
}

}  // namespace tallyvox::platform::posix
