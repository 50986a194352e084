// The whole screen at the two moments the golden files hold: just before the
// first entry, and once the list box stands after three accepted entries.
#include <gtest/gtest.h>

#include "tests/unit/screen/layout_screen_text.hpp"

namespace tallyvox::screen {
namespace {

using testing::LayoutBench;
using testing::matchesGoldenScreen;

void drawUpToFileField(LayoutBench& bench) {
    bench.layout.drawBackdrop();
    bench.layout.drawClockStamp();
    bench.layout.drawTitleBox();
    bench.layout.drawFormBox();
    bench.layout.drawFileField();
}

TEST(LayoutGolden, ScreenAfterTheFileField) {
    LayoutBench bench;
    drawUpToFileField(bench);
    EXPECT_TRUE(matchesGoldenScreen("layout_file_field.golden", bench.cells()));
}

TEST(LayoutGolden, ScreenAfterTheListBoxWithThreeAcceptedEntries) {
    LayoutBench bench;
    drawUpToFileField(bench);
    ASSERT_EQ(bench.takeEntry(11, 56, "answers.txt\r"), "answers.txt");
    bench.layout.drawDateField();
    ASSERT_EQ(bench.takeEntry(16, 62, "08-01-90\r"), "08-01-90");
    bench.layout.drawModeField();
    ASSERT_EQ(bench.takeEntry(19, 73, "v\r", false), "v");
    bench.layout.drawListBox();
    EXPECT_TRUE(matchesGoldenScreen("layout_list_box.golden", bench.cells()));
}

}  // namespace
}  // namespace tallyvox::screen
