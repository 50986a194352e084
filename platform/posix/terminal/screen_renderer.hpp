// The diff renderer: knows what the terminal shows and turns a frame into the
// fewest bytes that make the terminal show it instead. No operating system here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.hpp"
#include "platform/posix/terminal/escape_sequences.hpp"
#include "platform/posix/terminal/sgr.hpp"

namespace tallyvox::platform::posix {

struct TerminalSize {
    int rows = kScreenRows;
    int columns = kScreenColumns;
    friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

constexpr bool holdsPicture(TerminalSize size) { return size.rows >= kScreenRows && size.columns >= kScreenColumns; }

class ScreenRenderer {
public:
    explicit ScreenRenderer(esc::CursorStyles styles, ColourDepth depth = ColourDepth::Sixteen)
        : styles_(styles), depth_(depth), cursorAsFound_(esc::shapesFor(styles).asFound) {}

    // Appends the bytes that make a terminal of the given size show the frame:
    // nothing when it shows it already. A frame that changes the picture in
    // more than one place is one synchronized update (a change in one place
    // cannot tear, and some terminals log every mark they get).
    // A terminal too small for the picture gets a one-line notice instead.
    void render(const Frame& frame, TerminalSize size, std::string& out);

    // What the terminal shows is no longer known (it was resized, or something
    // else drew on it): the next render redraws everything.
    // The cursor's shape is still known: a resize leaves it as it was.
    void forget() {
        screenKnown_ = false;
        noticeShownFor_.reset();
        cursorVisible_.reset();
    }
    // Nor is the cursor's shape (the shell had the terminal between).
    void forgetCursorShape() { cursorShape_.reset(); }

    // The depth the colours are sent at; a change draws everything again.
    void setColourDepth(ColourDepth depth) {
        if (depth == depth_) return;
        depth_ = depth;
        forget();
    }

    // The sequence that gives the cursor its shape as found (the terminal's
    // own style once it has said which); a cursor shown so is set again.
    void setCursorAsFound(std::string_view sequence) {
        if (sequence == cursorAsFound_) return;
        cursorAsFound_ = sequence;
        if (cursorShape_ == CursorShape::AsFound) cursorShape_.reset();
    }

    // Whether the terminal takes cursor shapes at all; where it does not (it
    // would log each one), none is sent. Taken again, the shape is set anew.
    void setCursorShapesTaken(bool taken) {
        if (taken && !cursorShapesTaken_) cursorShape_.reset();
        cursorShapesTaken_ = taken;
    }

    // Whether the terminal takes synchronized output at all; where it does not,
    // no marks are sent.
    void setSynchronizedOutput(bool taken) { synchronizedOutput_ = taken; }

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
    ColourDepth depth_;
    std::string cursorAsFound_;
    bool synchronizedOutput_ = true;
    bool cursorShapesTaken_ = true;
    int cellMoves_ = 0;  // places on the screen where this render writes cells
    bool screenKnown_ = false;
    std::optional<TerminalSize> noticeShownFor_;  // the size a notice was drawn for
    int noticeRows_ = 1;                           // the rows it takes
    decltype(Frame::cells) shown_{};               // valid while screenKnown_
    std::optional<Pen> sgr_;                       // colours in force on the terminal, when known
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    bool cursorPositionKnown_ = false;
    std::optional<bool> cursorVisible_;        // unknown at the start
    std::optional<CursorShape> cursorShape_;   // the shape last set (Underline, HalfBlock or AsFound)
};

}  // namespace tallyvox::platform::posix
