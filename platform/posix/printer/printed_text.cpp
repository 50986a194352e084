#include "platform/posix/printer/printed_text.hpp"

#include <array>

#include "platform/posix/text/code_page_437.hpp"

namespace tallyvox::platform::posix {
namespace {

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

}  // namespace tallyvox::platform::posix
