/*
 * Cuts one text out of an accepted line: the first character after the leading space decides
 * between the quoted and the plain form. An empty optional refuses the line, while an empty string
 * is a valid text.
 */
#include "screen/entry_text.hpp"

namespace tallyvox::screen {
namespace {

constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kBlank = ' ';

constexpr bool isLeadingSpace(char character) { return character == kBlank || character == '\t' || character == '\n'; }

bool onlyBlanks(std::string_view rest) { return rest.find_first_not_of(kBlank) == std::string_view::npos; }

}  // namespace

std::optional<std::string> takeEntryText(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && isLeadingSpace(line[start])) ++start;
    const std::string_view rest = line.substr(start);

    if (!rest.empty() && rest.front() == kQuote) {
        const std::size_t closing = rest.find(kQuote, 1);
        if (closing == std::string_view::npos) return std::string(rest.substr(1));  // unclosed: to the end
        if (!onlyBlanks(rest.substr(closing + 1))) return std::nullopt;
        // For "a,b" the closing quote is at 4, so 3 characters from position 1 give a,b.
        return std::string(rest.substr(1, closing - 1));
    }
    const std::size_t comma = rest.find(kComma);
    if (comma != std::string_view::npos) return std::nullopt;  // a second item follows the comma
    const std::size_t last = rest.find_last_not_of(kBlank);
    // A line of blanks alone has nothing left here and gives an empty text.
    return last == std::string_view::npos ? std::string() : std::string(rest.substr(0, last + 1));
}

}  // namespace tallyvox::screen
