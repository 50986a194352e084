/*
 * Collects bytes into one line of cells and sends it to the sink when the line or page ends. The
 * sink sees startPage, then lines, then endPage, and a refusal comes back as false.
 */
#include "platform/windows/printer/page_text.hpp"

#include "platform/code_page_437.hpp"

namespace tallyvox::platform::windows {
namespace {

constexpr std::uint8_t kBackspace = 8, kTab = 9, kLineFeed = 10, kFormFeed = 12, kCarriageReturn = 13;

}  // namespace

bool PageText::put(std::uint8_t byte) {
    if (byte == kFormFeed) return endPage();
    if (!ensurePage()) return false;
    switch (byte) {
        case kCarriageReturn: column_ = 0; return true;
        case kLineFeed: return endLine();
        case kBackspace:
            if (column_ > 0) --column_;
            return true;
        // From column 5 this goes to 8, and from 8 to 16; no cells are filled until a character
        // follows.
        case kTab: column_ = (column_ / kTabColumns + 1) * kTabColumns; return true;
        default: setCell(char16_t(kCodePage437[byte])); return true;
    }
}

bool PageText::finish() {
    if (!cells_.empty() && !endLine()) return false;
    return endPage();
}

bool PageText::ensurePage() {
    if (pageStarted_) return true;
    pageStarted_ = true;
    row_ = 0;
    return sink_.startPage();
}

void PageText::setCell(char16_t glyph) {
    if (cells_.size() <= std::size_t(column_)) cells_.resize(std::size_t(column_) + 1, u' ');
    cells_[std::size_t(column_)] = glyph;
    ++column_;
}

bool PageText::endLine() {
    // An empty line is not drawn but still takes its row.
    const bool drawn = cells_.empty() || sink_.drawLine(row_, cells_);
    cells_.clear();
    column_ = 0;
    if (!drawn) return false;
    ++row_;
    if (row_ >= rowsPerPage_) return endPage();
    return true;
}

bool PageText::endPage() {
    if (!cells_.empty()) {
        const std::u16string line = std::move(cells_);
        cells_.clear();
        if (!ensurePage() || !sink_.drawLine(row_, line)) return false;
    }
    column_ = 0;
    // With no page begun there is nothing to end, so a form feed right after the line feed that
    // filled a page adds no blank one.
    if (!pageStarted_) return true;
    pageStarted_ = false;
    row_ = 0;
    return sink_.endPage();
}

}  // namespace tallyvox::platform::windows
