#include "screen/cell_screen.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "platform/byte_scan.hpp"

namespace tallyvox::screen {
namespace {

constexpr int kColumns = platform::kScreenColumns;
constexpr std::uint8_t kBlank = 32;

// The codes that act on the screen instead of showing as glyphs: 7, 9 to 13, 28 to 31.
// Arithmetic, not a switch, so that the loops below test many bytes at a time.
constexpr int controlCount(std::uint8_t code) {
    return (code == 7) + (std::uint8_t(code - 9) < 5) + (std::uint8_t(code - 28) < 4);
}
constexpr bool isControl(std::uint8_t code) { return controlCount(code) != 0; }
static_assert(isControl(7) && isControl(9) && isControl(13) && isControl(28) && isControl(31));
static_assert(!isControl(0) && !isControl(8) && !isControl(14) && !isControl(27) && !isControl(32) && !isControl(255));

bool holdsControl(const std::uint8_t* bytes, int length) {
    // Most texts have no code below 32 at all, which one pass of minimums tells.
    if (platform::bytes::lowestByte(bytes, std::size_t(length)) >= 32) return false;
    int count = 0;
    for (int i = 0; i < length; ++i) count += controlCount(bytes[i]);
    return count != 0;
}

// Whether the cells differ from the text in the colour. The two bytes of a
// cell are compared as one 16-bit value.
static_assert(sizeof(platform::Cell) == 2 && offsetof(platform::Cell, colour) == 1);
constexpr unsigned kCodeShift = std::endian::native == std::endian::little ? 0 : 8;
constexpr unsigned kColourShift = 8 - kCodeShift;

bool cellsDiffer(const platform::Cell* cells, const std::uint8_t* bytes, int length, std::uint8_t colour) {
    unsigned difference = 0;
    for (int i = 0; i < length; ++i) {
        std::uint16_t held;
        std::memcpy(&held, &cells[i], sizeof held);
        const auto wanted = std::uint16_t((unsigned(bytes[i]) << kCodeShift) | (unsigned(colour) << kColourShift));
        difference |= unsigned(held ^ wanted);
    }
    return difference != 0;
}

}  // namespace

CellScreen::CellScreen(BellSink& bell) : bell_(bell) {}

platform::Frame& CellScreen::frame() {
    frame_.cursorRow = row_;
    frame_.cursorColumn = std::min(column_, kColumns);
    return frame_;
}

void CellScreen::blankRow(int row) {
    std::fill(frame_.cells[row - 1].begin(), frame_.cells[row - 1].end(), platform::Cell{kBlank, colour_});
}

void CellScreen::clear() {
    for (int row = 1; row <= platform::kScreenRows; ++row) blankRow(row);
    if (!clearedBottomRow_.empty()) fillBottomRow(clearedBottomRow_);
    row_ = 1;
    column_ = 1;
}

void CellScreen::scrollTextWindow() {
    std::memmove(&frame_.cells[0], &frame_.cells[1], sizeof(frame_.cells[0]) * (kTextWindowBottomRow - 1));
    blankRow(kTextWindowBottomRow);
}

void CellScreen::scrollingLineFeed() {
    scrollTextWindow();
    row_ = kTextWindowBottomRow;
    column_ = 1;
}

void CellScreen::putGlyph(std::uint8_t code) {
    if (column_ == kPastEndColumn) lineFeed();
    cell(row_, column_) = platform::Cell{code, colour_};
    ++column_;
}

void CellScreen::stepBack() {
    if (column_ > 1) {
        --column_;
    } else if (row_ > 1) {
        --row_;
        column_ = kColumns;
    }
}

void CellScreen::fillBottomRow(std::string_view codes80) {
    auto& bottom = frame_.cells[platform::kScreenRows - 1];
    for (int column = 0; column < kColumns; ++column)
        bottom[column] = platform::Cell{std::uint8_t(codes80[column]), colour_};
}

void CellScreen::putControl(std::uint8_t code) {
    switch (code) {
        case 7: bell_.bell(); break;
        case 9:
            do putGlyph(kBlank);
            while ((column_ - 1) % 8 != 0);
            break;
        case 10:
        case 13: lineFeed(); break;
        case 11: moveCursor(1, 1); break;
        case 12: clear(); break;
        case 28:  // right; wraps to the next row except on the last rows
            if (column_ < kColumns) ++column_;
            else if (row_ < kTextWindowBottomRow) moveCursor(row_ + 1, 1);
            break;
        case 29:  // left; wraps to the row above except on row 1 and row 25
            if (column_ > 1) column_ = std::min(column_, kColumns + 1) - 1;
            else if (row_ > 1 && row_ <= kTextWindowBottomRow) moveCursor(row_ - 1, kColumns);
            break;
        case 30:
            if (row_ > 1 && row_ <= kTextWindowBottomRow) --row_;
            break;
        case 31:
            if (row_ < kTextWindowBottomRow) ++row_;
            break;
        default: break;
    }
}

bool CellScreen::writeText(std::string_view text) {
    const int length = int(text.size());
    if (length == 0) return false;
    bool changed = false;
    if (length > kPastEndColumn - column_ && column_ != 1) {
        changed = row_ >= kTextWindowBottomRow;  // the line feed scrolls
        lineFeed();
    }

    // The common case, a plain text that fits in the rest of its row, is stored
    // in one pass, and not at all when every cell holds it already: the
    // searching text written over itself after every item read costs next to nothing.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (column_ != kPastEndColumn && length <= kPastEndColumn - column_ && !holdsControl(bytes, length)) {
        platform::Cell* out = &cell(row_, column_);
        const bool differs = cellsDiffer(out, bytes, length, colour_);
        if (differs)
            for (int i = 0; i < length; ++i) out[i] = platform::Cell{bytes[i], colour_};
        column_ += length;
        return changed || differs;
    }
    for (int i = 0; i < length; ++i) {
        if (isControl(bytes[i])) putControl(bytes[i]);
        else putGlyph(bytes[i]);
    }
    return true;
}

}  // namespace tallyvox::screen
