// The fixed picture of the run, drawn step by step through the console.
// Each step is one fixed sequence of cursor moves, colour changes and writes;
// every step begins by moving the cursor, so none relies on where an earlier
// one left it. What each leaves behind (colours, cursor) is part of its
// contract: the mode entry is taken in the 15 on 4 that drawModeField leaves.
#pragma once

#include <string_view>

#include "platform/platform.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::screen {

// The three lines inside the title box. The interior blanks around them are
// fixed by these lengths.
inline constexpr std::string_view kTitleLine = "* TALLYVOX * v 2.1 - Questionnaire Answer Reader for PCBoard";
inline constexpr std::string_view kNoticeLine = "Lists the questionnaire answers given on or after a set date";
inline constexpr std::string_view kContactLine = "Reach us via the issue tracker";
static_assert(kTitleLine.size() == 60, "the title line fills row 2 from column 10 to 69");
static_assert(kNoticeLine.size() == 60, "the notice line fills row 3 from column 10 to 69");
static_assert(kContactLine.size() == 30, "the contact line fills row 4 from column 25 to 54");

// Where the program takes the form's entries: the first cell of each field.
struct FieldPosition {
    int row;
    int column;
};
inline constexpr FieldPosition kAnswerFileField{11, 56};  // a bar of 20 cells
inline constexpr FieldPosition kScanFromField{16, 62};    // a bar of 8 cells
inline constexpr FieldPosition kModeField{19, 73};        // one cell

// The list box: rows 8 to 22, columns 2 to 51 with its frame; the inside is 48 wide.
struct ListBox {
    static constexpr int kTop = 8;
    static constexpr int kBottom = 22;
    static constexpr int kLeft = 2;
    static constexpr int kInterior = 48;
};

// The list area inside the list box: rows 9 to 20 from column 3. The list row
// is 8 while no row of the window holds an entry.
struct ListWindow {
    static constexpr int kFirstRow = ListBox::kTop + 1;
    static constexpr int kLastRow = ListBox::kBottom - 2;
    static constexpr int kColumn = ListBox::kLeft + 1;
    static constexpr int kEmptyRow = ListBox::kTop;
    static constexpr int kWidth = ListBox::kInterior;
};
static_assert(ListWindow::kFirstRow == 9 && ListWindow::kLastRow == 20 && ListWindow::kColumn == 3);

// The status line: the row below the list window, inside the list box.
struct StatusLine {
    static constexpr int kRow = ListWindow::kLastRow + 1;
    static constexpr int kColumn = ListWindow::kColumn;
};
static_assert(StatusLine::kRow == 21);

class ScreenLayout {
public:
    ScreenLayout(TextConsole& console, platform::Clock& clock) : console_(console), clock_(clock) {}

    // Rows 1 to 24 in medium shade; leaves 2 on 0, the cursor past the end of row 24.
    void drawBackdrop();
    // The time and date stamp on row 1; leaves 14 on 0, the cursor at (2, 1).
    void drawClockStamp();
    // Leaves 2 on 0, the cursor at (6, 74).
    void drawTitleBox();
    // Leaves 2 on 0, the cursor at (23, 79).
    void drawFormBox();
    // Leaves 4 on 0, the cursor at (11, 76).
    void drawFileField();
    // Leaves 4 on 0, the cursor at (16, 70).
    void drawDateField();
    // Rewrites the label and the one-cell field only; leaves 15 on 4, the cursor at (20, 1).
    void drawModeField();
    // Leaves 2 on 0, the cursor at (23, 54).
    void drawListBox();

private:
    TextConsole& console_;
    platform::Clock& clock_;
};

}  // namespace tallyvox::screen
