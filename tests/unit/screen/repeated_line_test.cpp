// A line sent again to a redirected standard output: only when nothing was done
// on the console since, and then exactly the bytes the writes themselves send.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/console_fixture.hpp"

namespace tallyvox::screen {
namespace {

using testing::ConsoleOnSim;

struct Redirected {
    Redirected() { at.sim.streams_.redirectOutput(); }
    ConsoleOnSim at{{true, false}};
    TextConsole& console = at.console;
    const std::string& output() const { return at.sim.streams_.output; }
};

TEST(RepeatedLine, ARepeatSendsWhatTheWritesWouldSend) {
    using Steps = std::function<void(TextConsole&)>;
    struct Case {
        const char* name;
        Steps before;  // what happens between the line and the repeat
        bool repeats;
    };
    const Case cases[] = {
        {"nothing between", [](TextConsole&) {}, true},
        {"a cursor move between", [](TextConsole& c) { c.moveCursor(21, 3); }, false},
        {"colours set between", [](TextConsole& c) { c.setColors(11, 0); }, false},
        {"a text between", [](TextConsole& c) { c.writeText("X"); }, false},
        {"a line end between", [](TextConsole& c) { c.endLine(); }, false},
        {"a number between", [](TextConsole& c) { c.writeNumber(5); }, false},
    };
    for (const Case& c : cases) {
        Redirected repeated, written;
        for (Redirected* run : {&repeated, &written}) {
            run->console.moveCursor(21, 3);
            run->console.setColors(11, 0);
            run->console.writeText(" .....Searching..... ");
            run->console.endLine();
            c.before(run->console);
        }
        EXPECT_EQ(repeated.console.repeatLine(), c.repeats) << c.name;
        if (c.repeats) {
            written.console.writeText(" .....Searching..... ");
            written.console.endLine();
        }
        EXPECT_EQ(repeated.output(), written.output()) << c.name;
        // Whatever follows goes out after the repeat, and the output column is as the writes leave it.
        for (Redirected* run : {&repeated, &written}) {
            run->console.writeText(std::string(70, 'a'));
            run->console.writeText(std::string(20, 'b'));
        }
        EXPECT_EQ(repeated.output(), written.output()) << c.name;
    }
}

TEST(RepeatedLine, OnlyAPlainLineFromColumnOneIsRepeated) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;  // written, then one line end
        bool repeats;
    };
    const Case cases[] = {
        {"one text from column 1", {"Searching"}, true},
        {"a text after another on the line", {"From: A", " ", "01-01-90"}, false},
        {"a text holding a tab", {"A\tB"}, false},
        {"a text holding a carriage return", {"A\rB"}, false},
        {"an empty text", {""}, false},
        {"a full row", {std::string(80, 'r')}, true},
    };
    for (const Case& c : cases) {
        Redirected run;
        for (const std::string& text : c.texts) run.console.writeText(text);
        run.console.endLine();
        const std::string before = run.output();
        EXPECT_EQ(run.console.repeatLine(), c.repeats) << c.name;
        const std::string line = c.texts.back() + "\r\n";
        EXPECT_EQ(run.output(), c.repeats ? before + line : before) << c.name;
    }
}

TEST(RepeatedLine, TheScreenHasNoRepeats) {
    ConsoleOnSim at;
    at.console.writeText("Searching");
    at.console.endLine();
    EXPECT_FALSE(at.console.repeatLine());
}

}  // namespace
}  // namespace tallyvox::screen
