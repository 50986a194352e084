// The diff renderer: knows what the terminal shows and turns a frame into the
// fewest bytes that make the terminal show it instead. No operating system here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "platform/posix/terminal/escape_sequences.hpp"

namespace tallyvox::platform::posix {

struct TerminalSize {
    int rows = kScreenRows;
    int columns = kScreenColumns;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

constexpr bool holdsPicture(TerminalSize size) { return size.rows >= kScreenRows && size.columns >= kScreenColumns; }

class ScreenRenderer {
public:
    explicit ScreenRenderer(esc::CursorStyles styles) : styles_(styles) {}

    // Appends the bytes that make a terminal of the given size show the frame:
    // nothing when it shows it already; otherwise one synchronized update.
    // A terminal too small for the picture gets a one-line notice instead.
    void render(const Frame& frame, TerminalSize size, std::string& out);

    // What the terminal shows is no longer known (it was resized, or something
    // else drew on it): the next render redraws everything.
    void forget() {
        screenKnown_ = false;
        cursorVisible_.reset();
        cursorShape_.reset();
    }

    // Where the terminal's cursor stands after the last render (1-based; the
    // column is 81 while a wrap is pending after column 80).
    int cursorRow() const { return cursorRow_; }
    int cursorColumn() const { return cursorColumn_; }

private:
    void renderNotice(const Frame& frame, TerminalSize size, std::string& body);
    void renderCells(const Frame& frame, std::string& body);
    void renderCursor(const Frame& frame, TerminalSize size, std::string& body);
    void moveTo(int row, int column, std::string& body);
    // The cheaper of a cursor move right and writing the cells between again.
    void appendForward(int row, int fromColumn, int toColumn, std::string& body) const;
    void putCell(int row, int column, Cell cell, std::string& body);

    esc::CursorStyles styles_;
    bool screenKnown_ = false;
    std::optional<TerminalSize> noticeShownFor_;  // the size a notice was drawn for
    decltype(Frame::cells) shown_{};               // valid while screenKnown_
    std::optional<std::uint8_t> sgr_;              // colours in force on the terminal, when known
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorPositionKnown_ = false;
    std::optional<bool> cursorVisible_;        // unknown at the start
    std::optional<CursorShape> cursorShape_;   // the shape last set (Underline, HalfBlock or AsFound)
};

}  // namespace tallyvox::platform::posix
