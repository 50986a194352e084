/*
 * Drives a console on the simulated platform and checks where its writes end up when standard
 * output is redirected, and in the last test when it is the screen. Texts and line ends pass
 * through the line-fitting rule, which counts output columns apart from the screen cursor, while
 * teletype reports bypass it. The redirected tests compare the exact bytes the simulated stream
 * collected.
 */
#include <gtest/gtest.h>

#include "screen/number_text.hpp"
#include "support/console_fixture.hpp"

namespace tallyvox::screen {
namespace {

using testing::ConsoleOnSim;

struct Redirected : ConsoleOnSim {
    Redirected() : ConsoleOnSim(ConsoleRouting{true, false}) {}
    const std::string& out() const { return sim.streams_.output; }
};

TEST(OutputRouting, TextsAndLineEndsGoToTheRedirectedOutputAsBytes) {
    struct Case {
        const char* name;
        std::vector<std::string> items;  // "\n" alone stands for endLine
        std::string bytes;
    };
    const std::string seventy(70, 'a'), twenty(20, 'b');
    // A text that would pass column 80 is preceded by a line end, unless the count already stands
    // at column 1. After 60 characters a tab moves the count to 64, so 16 more just fill the row
    // and 17 start a new one. The case with a zero byte gives its length explicitly, or the string
    // would end before it.
    const Case cases[] = {
        {"a line", {"abc", "\n"}, "abc\r\n"},
        {"items that do not fit start a new line", {seventy, twenty}, seventy + "\r\n" + twenty},
        {"items that fit stay", {seventy, "0123456789"}, seventy + "0123456789"},
        {"eighty-one from column 1 are not moved", {std::string(81, 'c')}, std::string(81, 'c')},
        {"a line end code is two bytes", {"a\nb\rc"}, "a\r\nb\r\nc"},
        {"a tab counts to the next stop", {std::string(60, 'd') + "\t", std::string(16, 'e')},
         std::string(60, 'd') + "\t" + std::string(16, 'e')},
        {"a tab past the fit starts a new line", {std::string(60, 'd') + "\t", std::string(17, 'e')},
         std::string(60, 'd') + "\t\r\n" + std::string(17, 'e')},
        {"code 11 starts the count again", {seventy + "\x0b", twenty}, seventy + "\x0b" + twenty},
        {"code 12 starts the count again", {seventy + "\x0c", twenty}, seventy + "\x0c" + twenty},
        {"other codes are sent as themselves", {std::string("\a\x1c\x1b\0", 4)}, std::string("\a\x1c\x1b\0", 4)},
        {"an empty item sends nothing", {seventy, "", "\n"}, seventy + "\r\n"},
    };
    for (const auto& c : cases) {
        // A new console for each case starts with the count at column 1 and no output.
        Redirected at;
        for (const std::string& item : c.items) {
            if (item == "\n") at.console.endLine();
            else at.console.writeText(item);
        }
        EXPECT_EQ(at.out(), c.bytes) << c.name;
    }
}

TEST(OutputRouting, NothingReachesTheScreenButCursorAndColoursStillAct) {
    Redirected at;
    at.console.moveCursor(21, 3);
    at.console.setColors(15, 0);
    // The number text brings its own trailing blank, hence two blanks before "Users" in the
    // expected bytes.
    at.console.writeText(screen::numberText(5));
    at.console.writeText(" Users have answered since ");
    at.console.writeText("08-01-90");
    at.console.endLine();
    EXPECT_EQ(at.out(), " 5  Users have answered since 08-01-90\r\n");
    EXPECT_EQ(at.rowText(21), std::string(80, ' '));
    // Neither the texts nor the line end moved the screen cursor; it stays where moveCursor put
    // it.
    EXPECT_EQ(at.cursor(), std::make_pair(21, 3));
    EXPECT_TRUE(at.sim.display_.bellTimesNs.empty());
}

TEST(OutputRouting, ReportsGoToTheRedirectedOutputUntouched) {
    Redirected at;
    // Unlike writeText, which turns a lone carriage return into two bytes, this path adds nothing.
    at.console.writeTeletype("\r\nFile not found\r\n");
    EXPECT_EQ(at.out(), "\r\nFile not found\r\n");
}

TEST(OutputRouting, AReportOnTheConsoleKeepsTheCellColoursAndScrollsTheWholeScreen) {
    ConsoleOnSim at;
    at.console.setColors(2, 0);
    at.console.moveCursor(1, 1);
    at.console.writeText("first row");
    at.console.moveCursor(23, 54);
    // From row 23 the leading line end goes to (24, 1) and the trailing one to (25, 1), so nothing
    // scrolls yet.
    at.console.writeTeletype("\r\nFile not found\r\n");
    EXPECT_EQ(at.rowText(24, 1, 14), "File not found");
    EXPECT_EQ(at.colourAt(24, 1), 7);  // the cell's own colour
    EXPECT_EQ(at.cursor(), std::make_pair(25, 1));
    // On row 25 the leading line feed scrolls all rows up by one, taking the earlier report from
    // row 24 to 23.
    at.console.writeTeletype("\r\nHit any key");
    EXPECT_EQ(at.rowText(23, 1, 14), "File not found");
    EXPECT_EQ(at.rowText(24), std::string(80, ' '));
    EXPECT_EQ(at.rowText(25, 1, 11), "Hit any key");
    EXPECT_EQ(at.rowText(1, 1, 9), std::string(9, ' '));  // the top row scrolled away
}

}  // namespace
}  // namespace tallyvox::screen
