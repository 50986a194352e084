#include "scan/date_key.hpp"

namespace tallyvox::scan {
namespace {

// Two characters from position (counted from 0), cut short at the end of the text.
std::string_view piece(std::string_view text, std::size_t position) {
    if (position >= text.size()) return {};
    return text.substr(position, 2);
}

}  // namespace

DateKey makeDateKey(std::string_view dateText) {
    DateKey key;
    key.reserve(6);
    key += piece(dateText, 6);
    key += piece(dateText, 0);
    key += piece(dateText, 3);
    return key;
}

bool keyIsOnOrAfter(const DateKey& key, const DateKey& scanKey) {
    // std::char_traits<char> compares as unsigned char, and a prefix is the lesser.
    return key.compare(scanKey) >= 0;
}

OutputMode outputModeOf(std::string_view modeText) {
    if (modeText == "P") return OutputMode::Print;
    if (modeText == "B") return OutputMode::Both;
    return OutputMode::View;
}

}  // namespace tallyvox::scan
