// The report's bytes laid out as lines on pages, for a printer that is drawn
// on rather than fed characters (a Windows printer through the spooler).
// Each line is a row of fixed-width cells: a carriage return goes back to its
// first cell, a line feed ends the line and starts the next at the first
// cell, a form feed ends the page, a backspace steps back a cell, a tab goes
// on to the next multiple of 8; every other byte, controls included, shows as
// its code page 437 character, as the print server's text document has them.
// A page is begun by the first thing put on it, so a form feed at the end
// leaves no empty page. No operating system here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tallyvox::platform::windows {

// Where the lines go. Each call is false when the printer refused it.
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual bool startPage() = 0;
    // The cells of one line, row counted from 0 at the top of the page.
    virtual bool drawLine(int row, std::u16string_view cells) = 0;
    virtual bool endPage() = 0;
};

class PageText {
public:
    static constexpr int kTabColumns = 8;

    PageText(PageSink& sink, int rowsPerPage) : sink_(sink), rowsPerPage_(rowsPerPage < 1 ? 1 : rowsPerPage) {}

    // False when the sink refused what the byte brought.
    bool put(std::uint8_t byte);
    // Draws a line begun and ends the page begun; false when the sink refused.
    bool finish();

    int row() const { return row_; }
    int column() const { return column_; }

private:
    bool ensurePage();
    bool endLine();   // draws the line, moves to the next row
    bool endPage();
    void setCell(char16_t glyph);

    PageSink& sink_;
    int rowsPerPage_;
    bool pageStarted_ = false;
    int row_ = 0;
    int column_ = 0;
    std::u16string cells_;  // the line so far; blanks where nothing was put
};

}  // namespace tallyvox::platform::windows
