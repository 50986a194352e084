// A line written again to a redirected standard output: it goes out in one
// piece when it is the plain line from column 1 sent last, and always as
// exactly the bytes the writes send.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/number_text.hpp"
#include "support/console_fixture.hpp"

namespace tallyvox::screen {
namespace {

using testing::ConsoleOnSim;

constexpr const char* kLine = " .....Searching..... ";

struct Redirected {
    Redirected() { at.sim.streams_.redirectOutput(); }
    ConsoleOnSim at{{true, false}};
    TextConsole& console = at.console;
    const std::string& output() const { return at.sim.streams_.output; }
    std::size_t writes() const { return at.sim.streams_.writes; }
    // The searching text's four steps.
    void writeStatusLine() {
        console.moveCursor(21, 3);
        console.setColors(11, 0);
        console.writeText(kLine);
        console.endLine();
    }
};

TEST(RepeatedLine, ARepeatSendsWhatTheWritesWouldSend) {
    using Steps = std::function<void(TextConsole&)>;
    struct Case {
        const char* name;
        Steps before;              // what happens between the line and the repeat
        std::string beforeBytes;   // what it sends
        std::string lineBytes;     // what the line written again sends
        bool inOnePiece;
    };
    const std::string line = std::string(kLine) + "\r\n";
    const Case cases[] = {
        {"nothing between", [](TextConsole&) {}, "", line, true},
        {"a cursor move between", [](TextConsole& c) { c.moveCursor(5, 9); }, "", line, true},
        {"colours set between", [](TextConsole& c) { c.setColors(14, 1); }, "", line, true},
        {"a text between", [](TextConsole& c) { c.writeText("X"); }, "X", line, false},
        {"a line end between", [](TextConsole& c) { c.endLine(); }, "\r\n", line, false},
        {"a number between", [](TextConsole& c) { c.writeText(screen::numberText(5)); }, " 5 ", line, false},
        {"a report between", [](TextConsole& c) { c.writeTeletype("\r\nFile not found\r\n"); },
         "\r\nFile not found\r\n", line, true},
    };
    for (const Case& c : cases) {
        Redirected run;
        run.writeStatusLine();
        c.before(run.console);
        const std::string sentBefore = run.output();
        const std::size_t writesBefore = run.writes();
        run.writeStatusLine();
        EXPECT_EQ(run.output(), line + c.beforeBytes + c.lineBytes) << c.name;
        EXPECT_EQ(run.writes() - writesBefore == 1, c.inOnePiece) << c.name;
        // Whatever follows goes out after the line, and the output column is as
        // the writes leave it: 70 characters, then 20 that no longer fit.
        run.console.writeText(std::string(70, 'a'));
        run.console.writeText(std::string(20, 'b'));
        EXPECT_EQ(run.output().substr(sentBefore.size() + c.lineBytes.size()),
                  std::string(70, 'a') + "\r\n" + std::string(20, 'b'))
            << c.name;
    }
}

TEST(RepeatedLine, OnlyAPlainLineFromColumnOneGoesOutInOnePiece) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // written, then one line end; then the last text and a line end again
        std::string again;               // what the second line sends
        std::size_t writes;              // in how many pieces
    };
    const Case cases[] = {
        {"one text from column 1", {"Searching"}, "Searching\r\n", 1},
        {"a text after another on the line", {"From: A", " ", "01-01-90"}, "01-01-90\r\n", 2},
        {"a text holding a tab", {"A\tB"}, "A\tB\r\n", 2},
        {"a text holding a carriage return", {"A\rB"}, "A\r\nB\r\n", 2},
        {"an empty text", {""}, "\r\n", 1},  // the line end alone
        {"a full row", {std::string(80, 'r')}, std::string(80, 'r') + "\r\n", 1},
    };
    for (const Case& c : cases) {
        Redirected run;
        for (const std::string& text : c.texts) run.console.writeText(text);
        run.console.endLine();
        const std::string before = run.output();
        const std::size_t writesBefore = run.writes();
        run.console.writeText(c.texts.back());
        run.console.endLine();
        EXPECT_EQ(run.output(), before + c.again) << c.name;
        EXPECT_EQ(run.writes() - writesBefore, c.writes) << c.name;
    }
}

TEST(RepeatedLine, AHeldLineGoesOutWhenTheOutputIsHandedOn) {
    Redirected run;
    run.writeStatusLine();
    run.console.moveCursor(21, 3);
    run.console.writeText(kLine);  // held for its line end
    run.console.presentNow();
    EXPECT_EQ(run.output(), std::string(kLine) + "\r\n" + kLine);
}

TEST(RepeatedLine, TheScreenSendsNothingToTheStream) {
    ConsoleOnSim at;
    at.console.writeText("Searching");
    at.console.endLine();
    at.console.writeText("Searching");
    at.console.endLine();
    EXPECT_EQ(at.sim.streams_.writes, 0u);
    EXPECT_EQ(at.rowText(1, 1, 9), "Searching");
}

}  // namespace
}  // namespace tallyvox::screen
