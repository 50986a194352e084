// A line written many times over at once must show and send exactly what
// writing it that many times one by one does: the same frames presented, at
// the same readings of the clock, the same bytes on a redirected standard
// output, and the console left in the same state.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.hpp"
#include "screen/text_console.hpp"
#include "support/stepping_clock.hpp"

namespace tallyvox::screen {
namespace {

constexpr const char* kLine = " .....Searching..... ";

// Each frame with the clock's readings before it, so that a frame presented
// at another reading shows.
class ReadingsDisplay : public platform::Display {
public:
    explicit ReadingsDisplay(const testing::SteppingClock& clock) : clock_(clock) {}
    void present(const platform::Frame& frame) override {
        frames.push_back(frame);
        readingsAtFrame.push_back(clock_.readings);
    }
    void ringBell() override {}

    std::vector<platform::Frame> frames;
    std::vector<std::int64_t> readingsAtFrame;

private:
    const testing::SteppingClock& clock_;
};

// A 60th of a second is four readings of the clock.
constexpr std::int64_t kStepNs = 5'000'000;

struct SteppingSim : testing::SteppingClockSim {
    SteppingSim() : SteppingClockSim(kStepNs) {}
    platform::Display& display() override { return shown; }
    ReadingsDisplay shown{stepping};
};

// A console on that platform, on the screen or with its standard output redirected.
struct Console {
    explicit Console(bool redirected) : sim(makeSim(redirected)), console(*sim, {true, !redirected}) {
        console.clearScreen();
    }
    static std::unique_ptr<SteppingSim> makeSim(bool redirected) {
        auto sim = std::make_unique<SteppingSim>();
        if (redirected) sim->streams_.redirectOutput();
        return sim;
    }
    std::unique_ptr<SteppingSim> sim;
    TextConsole console;
};

// What a console showed and sent, and how it was left.
struct Outcome {
    std::vector<platform::Frame> frames;
    std::vector<std::int64_t> readingsAtFrame;
    std::string output;
    std::int64_t clockReadings = 0;
    int row = 0, column = 0;
    std::size_t framesDuringTheLines = 0;

    bool operator==(const Outcome& other) const {
        if (frames.size() != other.frames.size()) return false;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const platform::Frame &a = frames[i], &b = other.frames[i];
            if (a.cells != b.cells || a.cursorRow != b.cursorRow || a.cursorColumn != b.cursorColumn ||
                a.cursorShape != b.cursorShape)
                return false;
        }
        return readingsAtFrame == other.readingsAtFrame && output == other.output &&
               clockReadings == other.clockReadings && row == other.row && column == other.column;
    }
};

using Before = std::function<void(TextConsole&)>;

Outcome writeLines(bool redirected, const Before& setup, int row, std::uint64_t times, bool atOnce) {
    Console at(redirected);
    setup(at.console);
    const std::size_t framesBefore = at.sim->shown.frames.size();
    if (atOnce) {
        at.console.setColors(11, 0);
        at.console.writeLineTimes(row, 3, kLine, times);
    } else {
        for (std::uint64_t i = 0; i < times; ++i) {
            at.console.moveCursor(row, 3);
            at.console.setColors(11, 0);
            at.console.writeText(kLine);
            at.console.endLine();
        }
    }
    Outcome outcome;
    outcome.row = at.console.cells().row();
    outcome.column = at.console.cells().column();
    outcome.clockReadings = at.sim->stepping.readings;
    outcome.framesDuringTheLines = at.sim->shown.frames.size() - framesBefore;
    // What follows lands and goes out after the lines, as the writes leave the console.
    at.console.writeText("after");
    at.console.endLine();
    at.console.presentNow();
    outcome.frames = at.sim->shown.frames;
    outcome.readingsAtFrame = at.sim->shown.readingsAtFrame;
    outcome.output = at.sim->streams_.output;
    return outcome;
}

TEST(LineTimes, ShowsAndSendsWhatWritingTheLineOneByOneDoes) {
    const auto writeLineOnce = [](TextConsole& c) {
        c.moveCursor(21, 3);
        c.setColors(11, 0);
        c.writeText(kLine);
        c.endLine();
    };
    struct Case {
        const char* name;
        Before setup;
        int row;
    };
    const Case cases[] = {
        {"the first line of all", [](TextConsole&) {}, 21},
        {"after the same line, presented", [&](TextConsole& c) { writeLineOnce(c); c.presentNow(); }, 21},
        {"after the same line, not yet presented",
         [&](TextConsole& c) {
             c.presentNow();
             writeLineOnce(c);
         },
         21},
        {"after a change elsewhere, with some work counted before",
         [&](TextConsole& c) {
             writeLineOnce(c);
             c.presentNow();
             c.moveCursor(9, 3);
             c.writeText("From: A 08-15-90");
             for (int i = 0; i < 40; ++i) writeLineOnce(c);
         },
         21},
        {"after a text that leaves the output column past 1",
         [](TextConsole& c) {
             c.moveCursor(21, 3);
             c.writeText("From: A");
         },
         21},
        {"on the bottom row of the text window, where each line end scrolls", [](TextConsole&) {}, 24},
        {"after a poll that found nothing, where each change is a frame of its own",
         [&](TextConsole& c) {
             writeLineOnce(c);
             c.moveCursor(9, 3);
             c.writeText("X");
             c.pollKey();
             c.writeText("Y");
         },
         21},
    };
    int framesSeen = 0;
    for (const Case& c : cases) {
        for (const bool redirected : {false, true}) {
            for (const std::uint64_t times : {1u, 2u, 3u, 16u, 17u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u, 5000u}) {
                const Outcome oneByOne = writeLines(redirected, c.setup, c.row, times, false);
                const Outcome atOnce = writeLines(redirected, c.setup, c.row, times, true);
                EXPECT_EQ(atOnce.frames.size(), oneByOne.frames.size())
                    << c.name << (redirected ? ", redirected" : ", on the screen") << ", " << times << " times";
                EXPECT_EQ(atOnce.output, oneByOne.output)
                    << c.name << (redirected ? ", redirected" : ", on the screen") << ", " << times << " times";
                EXPECT_TRUE(atOnce == oneByOne)
                    << c.name << (redirected ? ", redirected" : ", on the screen") << ", " << times << " times";
                framesSeen += int(oneByOne.framesDuringTheLines);
            }
        }
    }
    EXPECT_GT(framesSeen, 50);  // frames came due in the middle of the lines, which is what is compared
}

// Lines sent at once to a redirected standard output go out in few pieces,
// and nothing is held back: every byte is out when the call returns.
TEST(LineTimes, ARedirectedRunOfLinesGoesOutAtOnceInFewPieces) {
    Console at(true);
    at.console.moveCursor(21, 3);
    at.console.writeText(kLine);
    at.console.endLine();
    const std::size_t writesBefore = at.sim->streams_.writes;
    at.console.writeLineTimes(21, 3, kLine, 10000);
    std::string expected;
    for (int i = 0; i < 10001; ++i) expected.append(kLine).append("\r\n");
    EXPECT_EQ(at.sim->streams_.output, expected);
    EXPECT_LE(at.sim->streams_.writes - writesBefore, 20u);
}

}  // namespace
}  // namespace tallyvox::screen
