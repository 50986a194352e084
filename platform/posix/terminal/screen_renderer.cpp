#include "platform/posix/terminal/screen_renderer.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/code_page_437.hpp"
#include "platform/posix/terminal/sgr.hpp"

namespace tallyvox::platform::posix {
namespace {

constexpr int kPendingWrapColumn = kScreenColumns + 1;  // after a write in column 80

std::string cursorPosition(int row, int column) {
    // CUP: CSI row ; column H, with the parts that are 1 left out.
    if (row == 1 && column == 1) return std::string(esc::kCursorHome);
    if (column == 1) return "\x1b[" + std::to_string(row) + "H";
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string cursorForward(int columns) {
    // CUF: CSI n C, n left out when 1.
    return columns == 1 ? std::string("\x1b[C") : "\x1b[" + std::to_string(columns) + "C";
}

std::string cursorBack(int columns) {
    // CUB: CSI n D, n left out when 1.
    return columns == 1 ? std::string("\x1b[D") : "\x1b[" + std::to_string(columns) + "D";
}

// The notice's two sentences: what is wrong, and what to do.
std::array<std::string, 2> noticeSentences(TerminalSize size) {
    return {"TALLYVOX needs 80x25; this terminal is " + std::to_string(size.columns) + "x" + std::to_string(size.rows) + ".",
            "Make it larger, or press Ctrl-C to quit."};
}

// The words of a text in lines of at most width characters (a longer word is cut).
void appendWrapped(const std::string& text, std::size_t width, std::vector<std::string>& lines) {
    lines.emplace_back();
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string word = text.substr(at, space - at).substr(0, width);
        at = space + 1;
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
    }
}

// The notice in one line where it fits, else each sentence from a line of its
// own; one column and the last row are kept free, so no wrap is left pending
// and nothing scrolls.
std::vector<std::string> noticeLines(TerminalSize size) {
    const std::size_t width = std::size_t(std::max(size.columns - 1, 1));
    const std::size_t rows = std::size_t(std::max(size.rows - 1, 1));
    const auto sentences = noticeSentences(size);
    std::vector<std::string> lines;
    const std::string whole = sentences[0] + " " + sentences[1];
    if (whole.size() <= width) {
        lines.push_back(whole);
    } else {
        for (const std::string& sentence : sentences) appendWrapped(sentence, width, lines);
    }
    if (lines.size() > rows) lines.resize(rows);
    return lines;
}

constexpr std::uint8_t kFullBlock = 219;

// What goes to the terminal for a cell: a full block in colour c on b looks
// exactly like a blank in b on c, and the cursor shows over that blank. A
// blank's foreground shows nothing but the cursor, which many terminals draw
// in the cell's foreground colour (an underline one pixel high, a half
// block): it is sent in a colour that stands out on the blank's background.
struct SentCell {
    std::uint8_t code;
    Pen pen;
};
SentCell sentCellOf(Cell cell) {
    Pen pen = penOfColour(cell.colour);
    std::uint8_t code = cell.code;
    if (code == kFullBlock) {
        std::swap(pen.foreground, pen.background);
        code = ' ';
    }
    if (isBlankGlyph(code)) pen.foreground = foregroundThatStandsOut(pen.foreground, pen.background);
    return {code, pen};
}

}  // namespace

void ScreenRenderer::render(const Frame& frame, TerminalSize size, std::string& out) {
    // The begin mark goes in front at once and comes out again when the frame
    // does not need it: the frames that need it are the large ones.
    const std::size_t start = out.size();
    out += esc::kBeginSynchronized;
    const std::size_t bodyStart = out.size();
    cellMoves_ = 0;
    bool cleared = false;
    if (holdsPicture(size)) {
        noticeShownFor_.reset();
        cleared = !screenKnown_;
        renderCells(frame, out);
    } else {
        cleared = noticeShownFor_ != size;
        renderNotice(frame, size, out);
    }
    renderCursor(frame, size, out);
    if (out.size() == bodyStart) {
        out.resize(start);  // nothing changed: nothing is sent
        return;
    }
    if (synchronizedOutput_ && (cleared || cellMoves_ > 1)) {
        out += esc::kEndSynchronized;  // always with its begin mark
    } else {
        out.erase(start, esc::kBeginSynchronized.size());
    }
}

void ScreenRenderer::renderNotice(const Frame&, TerminalSize size, std::string& body) {
    if (noticeShownFor_ == size) return;
    body += esc::kResetSgr;
    body += esc::kCursorHome;
    body += esc::kEraseDisplay;
    const std::vector<std::string> lines = noticeLines(size);
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (line > 0) {
            body += esc::kCarriageReturn;
            body += esc::kLineFeed;
        }
        body += lines[line];
    }
    noticeRows_ = int(lines.size());
    sgr_.reset();
    cursorRow_ = int(lines.size());
    cursorColumn_ = int(lines.back().size()) + 1;
    cursorPositionKnown_ = true;
    screenKnown_ = false;
    noticeShownFor_ = size;
}

void ScreenRenderer::renderCells(const Frame& frame, std::string& body) {
    if (screenKnown_ && frame.cells == shown_) return;
    if (!screenKnown_) {
        body += esc::kResetSgr;
        body += esc::kCursorHome;
        body += esc::kEraseDisplay;
        sgr_.reset();
        cursorRow_ = 1;
        cursorColumn_ = 1;
        cursorPositionKnown_ = true;
    }
    const bool everyCell = !screenKnown_;
    for (int row = 1; row <= kScreenRows; ++row) {
        const auto& wanted = frame.cells[std::size_t(row - 1)];
        auto& shown = shown_[std::size_t(row - 1)];
        if (!everyCell && wanted == shown) continue;
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell cell = wanted[std::size_t(column - 1)];
            if (!everyCell && cell == shown[std::size_t(column - 1)]) continue;
            putCell(row, column, cell, body);
        }
    }
    screenKnown_ = true;
}

void ScreenRenderer::putCell(int row, int column, Cell cell, std::string& body) {
    // A few cells passed over on the row still make one place of change.
    constexpr int kGapOfOnePlace = 4;
    const bool samePlace = cursorPositionKnown_ && row == cursorRow_ && column >= cursorColumn_ &&
                           column - cursorColumn_ <= kGapOfOnePlace;
    if (!samePlace) ++cellMoves_;
    moveTo(row, column, body);
    const SentCell sent = sentCellOf(cell);
    if (sgr_ != sent.pen) {  // most cells take the colours of the one before
        appendSgrChange(body, sgr_, sent.pen, depth_);
        sgr_ = sent.pen;
    }
    // Every code goes out as its glyph: text of the answer file never reaches the terminal as a control byte.
    body += glyphUtf8(sent.code);
    shown_[std::size_t(row - 1)][std::size_t(column - 1)] = cell;
    ++cursorColumn_;
}

void ScreenRenderer::appendForward(int row, int fromColumn, int toColumn, std::string& body) const {
    if (fromColumn == toColumn) return;
    std::string move = cursorForward(toColumn - fromColumn);
    // Writing the cells again costs their glyphs, and is possible only while they take the colours in force.
    if (screenKnown_ && sgr_) {
        std::string again;
        const auto& shown = shown_[std::size_t(row - 1)];
        for (int column = fromColumn; column < toColumn; ++column) {
            const SentCell sent = sentCellOf(shown[std::size_t(column - 1)]);
            if (sent.pen != *sgr_ || again.size() >= move.size()) {
                again.clear();
                break;
            }
            again += glyphUtf8(sent.code);
        }
        if (!again.empty() && again.size() < move.size()) move = std::move(again);
    }
    body += move;
}

void ScreenRenderer::moveTo(int row, int column, std::string& body) {
    if (cursorPositionKnown_ && cursorRow_ == row && cursorColumn_ == column) return;
    std::string best = cursorPosition(row, column);
    if (cursorPositionKnown_) {
        const bool wrapPending = cursorColumn_ >= kPendingWrapColumn;
        std::string candidate;
        if (row == cursorRow_ && column > cursorColumn_ && !wrapPending) {
            appendForward(row, cursorColumn_, column, candidate);
        } else if (row == cursorRow_ && column < cursorColumn_ && !wrapPending && column > 1) {
            candidate = cursorBack(cursorColumn_ - column);
            std::string fromLeft(esc::kCarriageReturn);
            appendForward(row, 1, column, fromLeft);
            if (fromLeft.size() < candidate.size()) candidate = std::move(fromLeft);
        } else if (row >= cursorRow_) {
            // A carriage return also ends a pending wrap; each line feed is one row down.
            candidate = esc::kCarriageReturn;
            for (int down = cursorRow_; down < row; ++down) candidate += esc::kLineFeed;
            appendForward(row, 1, column, candidate);
        }
        if (!candidate.empty() && candidate.size() < best.size()) best = std::move(candidate);
    }
    body += best;
    cursorRow_ = row;
    cursorColumn_ = column;
    cursorPositionKnown_ = true;
}

void ScreenRenderer::renderCursor(const Frame& frame, TerminalSize size, std::string& body) {
    CursorShape shape = frame.cursorShape;
    int row = frame.cursorRow;
    int column = std::clamp(frame.cursorColumn, 1, kScreenColumns);
    if (!holdsPicture(size)) {
        // Over a notice the cursor shows only at the end, below the notice.
        if (shape != CursorShape::AsFound) shape = CursorShape::Hidden;
        row = std::min(noticeRows_ + 1, size.rows);
        column = 1;
    }
    if (shape == CursorShape::Hidden) {
        if (cursorVisible_ != false) body += esc::kHideCursor;
        cursorVisible_ = false;
        return;
    }
    moveTo(row, column, body);
    if (cursorShapesTaken_ && cursorShape_ != shape) {
        const esc::CursorShapeSequences& shapes = esc::shapesFor(styles_);
        body += shape == CursorShape::Underline   ? shapes.underline
                : shape == CursorShape::HalfBlock ? shapes.block
                                                  : std::string_view(cursorAsFound_);
        cursorShape_ = shape;
    }
    if (cursorVisible_ != true) body += esc::kShowCursor;
    cursorVisible_ = true;
}

}  // namespace tallyvox::platform::posix
