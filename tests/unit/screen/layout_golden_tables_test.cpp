// The golden files checked against the two pictures of the screen described
// row by row (what each row holds, column range by column range), built here
// without the drawing steps. The steps are compared with the golden files
// elsewhere; this keeps an edited golden file honest.
#include <gtest/gtest.h>

#include <string_view>

#include "tests/unit/screen/layout_screen_text.hpp"

namespace tallyvox::screen {
namespace {

using testing::ScreenCells;

constexpr std::uint8_t kShade = 0x02, kBar = 0x04, kFrame = 0x06, kGrey = 0x07, kTitle = 0x0D, kStamp = 0x0E,
                       kEntry = 0x4F;

class Picture {
public:
    Picture() {
        for (auto& row : cells_) row.fill(platform::Cell{32, kGrey});
    }
    // Columns from to to (both included) of the row hold the code in the colour.
    Picture& fill(int row, int from, int to, std::uint8_t code, std::uint8_t colour) {
        for (int column = from; column <= to; ++column) cells_[row - 1][column - 1] = platform::Cell{code, colour};
        return *this;
    }
    Picture& text(int row, int from, std::string_view text, std::uint8_t colour) {
        for (std::size_t i = 0; i < text.size(); ++i)
            cells_[row - 1][from - 1 + int(i)] = platform::Cell{std::uint8_t(text[i]), colour};
        return *this;
    }
    const ScreenCells& cells() const { return cells_; }

private:
    ScreenCells cells_{};
};

// The screen just before the first entry, stamped at 14:38 on 12/25/91.
Picture pictureAfterFileField() {
    Picture p;
    p.text(1, 1, " 14:38 ", kStamp).fill(1, 8, 8, 218, kFrame).fill(1, 9, 70, 196, kFrame).fill(1, 71, 71, 191, kFrame);
    p.fill(1, 72, 72, ' ', kStamp).text(1, 73, "12/25/91", kStamp);
    const std::string_view lines[] = {kTitleLine, kNoticeLine};
    for (int row = 2; row <= 3; ++row) {
        p.fill(row, 1, 7, 177, kShade).fill(row, 8, 8, 179, kFrame).fill(row, 9, 9, ' ', kFrame);
        p.text(row, 10, lines[row - 2], kTitle).fill(row, 70, 70, ' ', kFrame).fill(row, 71, 71, 179, kFrame);
        p.fill(row, 72, 73, 176, kShade).fill(row, 74, 80, 177, kShade);
    }
    p.fill(4, 1, 7, 177, kShade).fill(4, 8, 8, 179, kFrame).fill(4, 9, 24, ' ', kFrame).text(4, 25, kContactLine, kTitle);
    p.fill(4, 55, 70, ' ', kFrame).fill(4, 71, 71, 179, kFrame).fill(4, 72, 73, 176, kShade).fill(4, 74, 80, 177, kShade);
    p.fill(5, 1, 7, 177, kShade).fill(5, 8, 8, 192, kFrame).fill(5, 9, 70, 196, kFrame).fill(5, 71, 71, 217, kFrame);
    p.fill(5, 72, 73, 176, kShade).fill(5, 74, 80, 177, kShade);
    p.fill(6, 1, 9, 177, kShade).fill(6, 10, 73, 176, kShade).fill(6, 74, 80, 177, kShade);
    p.fill(7, 1, 80, 177, kShade);
    p.fill(8, 1, 54, 177, kShade).fill(8, 55, 55, 213, kFrame).fill(8, 56, 75, 205, kFrame).fill(8, 76, 76, 184, kFrame);
    p.fill(8, 77, 80, 177, kShade);
    for (int row = 9; row <= 21; ++row) {
        p.fill(row, 1, 54, 177, kShade).fill(row, 55, 55, 179, kFrame).fill(row, 56, 75, ' ', kFrame);
        p.fill(row, 76, 76, 179, kFrame).fill(row, 77, 78, 176, kShade).fill(row, 79, 80, 177, kShade);
    }
    p.text(10, 60, "Answer file:", kShade);
    p.fill(11, 56, 75, 219, kBar);
    p.fill(22, 1, 54, 177, kShade).fill(22, 55, 55, 192, kFrame).fill(22, 56, 75, 196, kFrame).fill(22, 76, 76, 217, kFrame);
    p.fill(22, 77, 78, 176, kShade).fill(22, 79, 80, 177, kShade);
    p.fill(23, 1, 57, 177, kShade).fill(23, 58, 78, 176, kShade).fill(23, 79, 80, 177, kShade);
    p.fill(24, 1, 80, 177, kShade);
    return p;  // row 25: blanks in 7 on 0, as the clear left them
}

// The screen once the list box stands, after the entries answers.txt, 08-01-90 and v.
Picture pictureAfterListBox() {
    Picture p = pictureAfterFileField();
    p.fill(8, 1, 1, 177, kShade).fill(8, 2, 2, 213, kFrame).fill(8, 3, 50, 205, kFrame).fill(8, 51, 51, 184, kFrame);
    p.fill(8, 52, 54, 177, kShade);
    for (int row = 9; row <= 21; ++row) {
        p.fill(row, 1, 1, 177, kShade).fill(row, 2, 2, 179, kFrame).fill(row, 3, 50, ' ', kFrame);
        p.fill(row, 51, 51, 179, kFrame).fill(row, 52, 53, 176, kShade).fill(row, 54, 54, 177, kShade);
    }
    p.fill(22, 1, 1, 177, kShade).fill(22, 2, 2, 212, kFrame).fill(22, 3, 50, 205, kFrame).fill(22, 51, 51, 190, kFrame);
    p.fill(22, 52, 53, 176, kShade).fill(22, 54, 54, 177, kShade);
    p.fill(23, 1, 4, 177, kShade).fill(23, 5, 53, 176, kShade).fill(23, 54, 57, 177, kShade);

    p.text(11, 56, "answers.txt", kEntry);
    p.text(14, 58, "Scan From Date:", kShade);
    p.text(15, 57, "(format: 08-01-90)", kShade);
    p.fill(16, 62, 69, 219, kBar).text(16, 62, "08-01-90", kEntry);
    p.text(19, 56, "View/Print/Both:", kShade).fill(19, 72, 72, ' ', kFrame).text(19, 73, "v", kEntry);
    return p;
}

TEST(LayoutGoldenTables, GoldenFilesHoldThePicturesRowByRow) {
    struct Case {
        const char* golden;
        Picture picture;
    };
    const Case cases[] = {
        {"layout_file_field.golden", pictureAfterFileField()},
        {"layout_list_box.golden", pictureAfterListBox()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(testing::sameCells(c.picture.cells(), testing::readGoldenScreen(c.golden))) << c.golden;
}

}  // namespace
}  // namespace tallyvox::screen
