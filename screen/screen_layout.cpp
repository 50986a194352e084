#include "screen/screen_layout.hpp"

#include <source_location>
#include <string>

#include "screen/clock_stamp.hpp"
#include "screen/pc_colours.hpp"

namespace tallyvox::screen {
namespace {

// Code page 437 characters of the picture.
constexpr int kLightShade = 176;   // every shadow
constexpr int kMediumShade = 177;  // the backdrop
constexpr int kVertical = 179;     // the sides of every box
constexpr int kDownSingleLeftDouble = 184;
constexpr int kUpSingleLeftDouble = 190;
constexpr int kDownLeft = 191;
constexpr int kUpRight = 192;
constexpr int kHorizontal = 196;
constexpr int kDoubleHorizontal = 205;
constexpr int kUpSingleRightDouble = 212;
constexpr int kDownSingleRightDouble = 213;
constexpr int kUpLeft = 217;
constexpr int kDownRight = 218;
constexpr int kFullBlock = 219;  // the bars of the answer file and date fields

struct ColourPair {
    int foreground;
    int background;
};

using namespace pc_colour;
constexpr ColourPair kShade{kGreen, kBlack};  // backdrop, shadows, labels, the format hint
constexpr ColourPair kFieldBar{kRed, kBlack};
constexpr ColourPair kFrame{kBrown, kBlack};  // frames and the blank interiors
constexpr ColourPair kTitleText{kBrightMagenta, kBlack};
constexpr ColourPair kStamp{kYellow, kBlack};
constexpr ColourPair kModeFieldColours{kBrightWhite, kRed};  // the mode entry is taken in it

// The text window is rows 1 to 24 of 80 columns; row 25 is never drawn.
constexpr int kBackdropCells = 24 * platform::kScreenColumns;

// Title box: rows 1 to 5, columns 8 to 71; interior 62 wide.
constexpr int kTitleLeft = 8, kTitleRight = 71, kTitleInterior = 62;
// Form box: rows 8 to 22, columns 55 to 76; interior 20 wide.
constexpr int kFormTop = 8, kFormBottom = 22, kFormLeft = 55, kFormInterior = 20;
static_assert(kTitleLeft + kTitleInterior + 1 == kTitleRight);

// The helpers pass on the drawing step's own call site, so that a failure
// names the step's line, not the helper's.
using Site = std::source_location;

void setColours(TextConsole& console, ColourPair pair, Site site = Site::current()) {
    console.setColors(pair.foreground, pair.background, site);
}

// One write of the one-character text of the code.
void writeCode(TextConsole& console, int code, Site site = Site::current()) {
    console.writeText(TextConsole::charText(code, site));
}

// That many one-character writes in a row, no line end between them.
void writeCodes(TextConsole& console, int count, int code, Site site = Site::current()) {
    for (int i = 0; i < count; ++i) writeCode(console, code, site);
}

// One write of that many blanks.
void writeBlanks(TextConsole& console, int count, Site site = Site::current()) {
    console.writeText(TextConsole::blankText(count, site));
}

// One write followed by a line end.
void writeLine(TextConsole& console, std::string_view text) {
    console.writeText(text);
    console.endLine();
}

void writeCodeLine(TextConsole& console, int code, Site site = Site::current()) {
    writeLine(console, TextConsole::charText(code, site));
}

}  // namespace

void ScreenLayout::drawBackdrop() {
    console_.moveCursor(1, 1);
    setColours(console_, kShade);
    // One character a write: a write that no longer fits moves on to the next
    // row, and the last one, in (24, 80), leaves the cursor past the end of
    // row 24 without scrolling.
    writeCodes(console_, kBackdropCells, kMediumShade);
}

void ScreenLayout::drawClockStamp() {
    // Each stamp comes from one reading of its own, the time's first.
    const std::string time = timeText(clock_.localTime());
    console_.moveCursor(1, 1);
    setColours(console_, kStamp);
    console_.writeText(" ");
    console_.writeText(time.substr(0, 2));  // the hour
    console_.writeText(time.substr(2, 3));  // colon and minute; the seconds are not shown
    writeLine(console_, " ");

    const std::string date = dateText(clock_.localTime());
    console_.moveCursor(1, 72);
    writeLine(console_, " ");
    console_.moveCursor(1, 73);
    setColours(console_, kStamp);
    console_.writeText(date.substr(0, 2));  // month
    console_.writeText("/");
    console_.writeText(date.substr(3, 2));  // day
    console_.writeText("/");
    // The last two digits of the year fill the row to column 80; the line end
    // then goes to (2, 1), one row down only.
    writeLine(console_, date.substr(8, 2));
}

void ScreenLayout::drawTitleBox() {
    setColours(console_, kFrame);
    console_.moveCursor(1, kTitleLeft);
    writeCode(console_, kDownRight);
    writeCodes(console_, kTitleInterior, kHorizontal);
    writeCodeLine(console_, kDownLeft);
    for (int row = 2; row <= 4; ++row) {
        console_.moveCursor(row, kTitleLeft);
        writeCode(console_, kVertical);
        writeBlanks(console_, kTitleInterior);
        writeCodeLine(console_, kVertical);
    }
    console_.moveCursor(5, kTitleLeft);
    writeCode(console_, kUpRight);
    writeCodes(console_, kTitleInterior, kHorizontal);
    writeCodeLine(console_, kUpLeft);

    setColours(console_, kTitleText);
    console_.moveCursor(2, 10);
    writeLine(console_, kTitleLine);
    console_.moveCursor(3, 10);
    writeLine(console_, kNoticeLine);
    console_.moveCursor(4, 25);
    writeLine(console_, kContactLine);

    setColours(console_, kShade);
    for (int row = 2; row <= 5; ++row) {
        console_.moveCursor(row, kTitleRight + 1);
        writeCode(console_, kLightShade);
        writeCodeLine(console_, kLightShade);
    }
    console_.moveCursor(6, kTitleLeft + 2);
    writeCodes(console_, 64, kLightShade);
}

void ScreenLayout::drawFormBox() {
    setColours(console_, kFrame);
    console_.moveCursor(kFormTop, kFormLeft);
    writeCode(console_, kDownSingleRightDouble);
    writeCodes(console_, kFormInterior, kDoubleHorizontal);
    writeCodeLine(console_, kDownSingleLeftDouble);
    // The side rows run down to the bottom row, whose frame and interior the
    // bottom line then replaces; its two shadow cells stay.
    for (int row = kFormTop + 1; row <= kFormBottom; ++row) {
        setColours(console_, kFrame);
        console_.moveCursor(row, kFormLeft);
        writeCode(console_, kVertical);
        writeBlanks(console_, kFormInterior);
        writeCode(console_, kVertical);
        setColours(console_, kShade);
        writeCode(console_, kLightShade);
        writeCodeLine(console_, kLightShade);
    }
    setColours(console_, kFrame);
    console_.moveCursor(kFormBottom, kFormLeft);
    writeCode(console_, kUpRight);
    writeCodes(console_, kFormInterior, kHorizontal);
    writeCodeLine(console_, kUpLeft);

    setColours(console_, kShade);
    console_.moveCursor(kFormBottom + 1, kFormLeft + 3);
    writeCodes(console_, 21, kLightShade);
}

void ScreenLayout::drawFileField() {
    console_.moveCursor(10, 60);
    setColours(console_, kShade);
    writeLine(console_, "Answer file:");
    console_.moveCursor(kAnswerFileField.row, kAnswerFileField.column);
    setColours(console_, kFieldBar);
    writeCodes(console_, 20, kFullBlock);
}

void ScreenLayout::drawDateField() {
    console_.moveCursor(14, 58);
    setColours(console_, kShade);
    writeLine(console_, "Scan From Date:");
    console_.moveCursor(15, 57);
    writeLine(console_, "(format: 08-01-90)");
    console_.moveCursor(kScanFromField.row, kScanFromField.column);
    setColours(console_, kFieldBar);
    writeCodes(console_, 8, kFullBlock);
}

void ScreenLayout::drawModeField() {
    console_.moveCursor(19, 56);
    setColours(console_, kShade);
    console_.writeText("View/Print/Both:");
    // (19, 72) keeps the interior blank; only the one cell of the field is
    // written, so what an earlier pass of the entry left right of it stays.
    setColours(console_, kModeFieldColours);
    console_.moveCursor(kModeField.row, kModeField.column);
    writeLine(console_, " ");
}

void ScreenLayout::drawListBox() {
    setColours(console_, kFrame);
    console_.moveCursor(ListBox::kTop, ListBox::kLeft);
    writeCode(console_, kDownSingleRightDouble);
    writeCodes(console_, ListBox::kInterior, kDoubleHorizontal);
    writeCodeLine(console_, kDownSingleLeftDouble);
    for (int row = ListBox::kTop + 1; row < ListBox::kBottom; ++row) {
        console_.moveCursor(row, ListBox::kLeft);
        writeCode(console_, kVertical);
        writeBlanks(console_, ListBox::kInterior);
        writeCode(console_, kVertical);
        setColours(console_, kShade);
        writeCode(console_, kLightShade);
        writeCode(console_, kLightShade);
        setColours(console_, kFrame);
    }
    console_.moveCursor(ListBox::kBottom, ListBox::kLeft);
    writeCode(console_, kUpSingleRightDouble);
    writeCodes(console_, ListBox::kInterior, kDoubleHorizontal);
    writeCode(console_, kUpSingleLeftDouble);
    setColours(console_, kShade);
    writeCode(console_, kLightShade);
    writeCodeLine(console_, kLightShade);

    console_.moveCursor(ListBox::kBottom + 1, ListBox::kLeft + 3);
    writeCodes(console_, 49, kLightShade);
}

}  // namespace tallyvox::screen
