/*
 * Checks, byte for byte, what a printer channel sends, using a simulated printer that records its
 * bytes, opens and closes and can be told to fail. The layout test writes each report as a list of
 * steps, runs them in order on one fresh channel and compares the bytes recorded. The other tests
 * drive the channel directly: one follows when the printer is opened and closed, and two use
 * failureOf() to turn a thrown FatalError into a message id they can compare.
 */
#include "devices/printer_channel.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "failures/fatal_error.hpp"
#include "platform/sim/sim_platform.hpp"

namespace tallyvox::devices {
namespace {

using platform::PrinterStatus;
using platform::sim::SimPrinter;

std::string repeated(char character, std::size_t count) { return std::string(count, character); }
// head, then tail (g++ 12 warns wrongly on a literal + std::string here).
std::string joined(std::string head, const std::string& tail) { return head.append(tail); }

// One step of a printed report: a piece, or a line end when empty.
struct Step {
    // No value means a line end. A piece holding an empty string is a different step: it still
    // reaches printItem, and one layout case depends on that difference.
    std::optional<std::string> piece;
};
const Step kLineEnd{std::nullopt};
Step piece(std::string text) { return Step{std::move(text)}; }

// Each call has its own printer and channel, so a case starts at column 0 and nothing carries over
// from the case before. The printer is declared first because the channel uses it and must be
// destroyed before it.
std::string printed(const std::vector<Step>& steps) {
    SimPrinter printer;
    PrinterChannel channel(printer);
    for (const Step& step : steps) {
        if (step.piece) channel.printItem(*step.piece);
        else channel.printLineEnd();
    }
    channel.closePrinter();
    return printer.printed;
}

TEST(PrinterChannel, PrintsPiecesAndLineEndsByteForByte) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::string bytes;
    };
    const std::string date25 = repeated('d', 25);
    // The expected bytes follow from one count: a line breaks as soon as its column reaches 80,
    // and a piece longer than the room left moves whole to the next line. So 60 and a blank make
    // 61, leaving 19, and a date of 25 starts a new line. With 70 and 10 the piece fits, the
    // column reaches 80 and the break comes at once; the line end then adds a second 13 10.
    const Case cases[] = {
        {"a line end is exactly 13 10", {kLineEnd}, "\r\n"},
        {"a line of exactly 80 is followed by an empty line",
         {piece(repeated('x', 80)), kLineEnd},
         repeated('x', 80) + "\r\n\r\n"},
        {"79 and the blank break at 80; the date begins the next line",
         {piece(repeated('x', 79)), piece(" "), piece("08-15-90"), kLineEnd},
         repeated('x', 79) + " \r\n08-15-90\r\n"},
        {"60, a blank, and 25 that do not fit in the 19 left",
         {piece(repeated('f', 60)), piece(" "), piece(date25), kLineEnd},
         repeated('f', 60) + " \r\n" + date25 + "\r\n"},
        {"a piece of 100 at column 0 is split every 80",
         {piece(repeated('y', 100)), kLineEnd},
         repeated('y', 80) + "\r\n" + repeated('y', 20) + "\r\n"},
        {"a piece that fits the room left exactly stays on the line",
         {piece(repeated('a', 70)), piece(repeated('b', 10)), kLineEnd},
         repeated('a', 70) + repeated('b', 10) + "\r\n\r\n"},
        {"a tab is sent and counts nothing",
         {piece(joined("\t", repeated('t', 78))), piece(" "), piece("d"), kLineEnd},
         joined("\t", repeated('t', 78)) + " d\r\n\r\n"},
        {"a carriage return in a piece is sent as 13 10 and resets the column",
         {piece(repeated('a', 70)), piece("\ryy"), piece(repeated('z', 20)), kLineEnd},
         repeated('a', 70) + "\r\nyy" + repeated('z', 20) + "\r\n"},
        {"a backspace is sent and takes one column off",
         {piece(repeated('x', 79)), piece("\b"), piece("ab"), kLineEnd},
         repeated('x', 79) + "\bab\r\n\r\n"},
        {"a backspace at column 0 leaves it 0",
         {piece(joined("\b", repeated('x', 80))), kLineEnd},
         joined("\b", repeated('x', 80)) + "\r\n\r\n"},
        {"a line feed in a piece is sent as it is",
         {piece("a\nb"), kLineEnd},
         "a\nb\r\n"},
        {"a carriage return ending a piece: the line end still sends 13 10",
         {piece("ab\r"), kLineEnd},
         "ab\r\n\r\n"},
        {"an empty piece at the end of a line causes no line end",
         {piece(repeated('x', 79)), piece(""), kLineEnd},
         repeated('x', 79) + "\r\n"},
        {"bytes of 128 and up are printable",
         {piece(repeated('\xB1', 81)), kLineEnd},
         repeated('\xB1', 80) + "\r\n\xB1\r\n"},
        {"the column carries over from one line to the next only until a carriage return",
         {piece(repeated('a', 50)), kLineEnd, piece(repeated('b', 50)), kLineEnd},
         repeated('a', 50) + "\r\n" + repeated('b', 50) + "\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(printed(c.steps), c.bytes) << c.name;
}

// Opening waits for the first byte, so the title has to be set before anything is printed. An
// empty piece leaves the printer unopened, and closing at that point must not reach it.
TEST(PrinterChannel, OpensOnTheFirstByteAndClosesWithoutSendingAnything) {
    SimPrinter printer;
    PrinterChannel channel(printer);
    channel.setReportTitle("TALLYVOX callers since 08-01-90");
    channel.printItem("");
    EXPECT_EQ(printer.opens, 0) << "an empty piece sends nothing";
    channel.closePrinter();
    EXPECT_EQ(printer.closes, 0) << "a printer never opened is not closed";

    channel.printItem(repeated('x', 30));
    EXPECT_EQ(printer.opens, 1);
    EXPECT_EQ(printer.jobTitle, "TALLYVOX callers since 08-01-90");
    channel.printLineEnd();
    channel.printItem("mid-line");
    channel.closePrinter();
    // The second close finds nothing open, so the count of closes stays at 1.
    channel.closePrinter();
    EXPECT_EQ(printer.opens, 1);
    EXPECT_EQ(printer.closes, 1);
    EXPECT_EQ(printer.printed, repeated('x', 30) + "\r\nmid-line") << "no form feed, no line end at the close";
}

// Runs the steps; the message id of the failure that ended them, if any.
std::optional<failures::MessageId> failureOf(const std::function<void()>& steps) {
    try {
        steps();
    } catch (const failures::FatalError& error) {
        // Only a FatalError becomes an id. Another exception passes through and fails the test by
        // itself.
        return error.id();
    }
    return std::nullopt;
}

// Whatever the reason the open failed, the channel reports the same id. The status chooses between
// different ids only when a write fails.
TEST(PrinterChannel, AnOpenThatFailsIsDeviceUnavailableBeforeAnyByte) {
    for (const PrinterStatus status :
         {PrinterStatus::NoDevice, PrinterStatus::OutOfPaper, PrinterStatus::WriteFault, PrinterStatus::NotReady,
          PrinterStatus::Other}) {
        SimPrinter printer;
        printer.openStatus = status;
        PrinterChannel channel(printer);
        EXPECT_EQ(failureOf([&] { channel.printItem("x"); }), failures::message::kDeviceUnavailable);
        EXPECT_EQ(printer.printed, "");
        EXPECT_FALSE(channel.opened());
        // After a failed open the channel still counts as unopened, so this close must not reach
        // the printer.
        channel.closePrinter();
        EXPECT_EQ(printer.closes, 0);
    }
}

TEST(PrinterChannel, AWriteFaultEndsTheRunAfterExactlyTheBytesSentBeforeIt) {
    struct Case {
        PrinterStatus fault;
        failures::MessageId number;
    };
    const Case cases[] = {
        {PrinterStatus::OutOfPaper, failures::message::kOutOfPaper},
        {PrinterStatus::WriteFault, failures::message::kDeviceFault},
        {PrinterStatus::NotReady, failures::message::kDeviceTimeout},
        {PrinterStatus::NoDevice, failures::message::kDeviceUnavailable},
        {PrinterStatus::Other, failures::message::kDeviceIoError},
    };
    // The fault at a character, at the carriage return and at the line feed of a line end.
    const std::string line = repeated('x', 10);
    for (const Case& c : cases) {
        // The line is 10 characters, so 0 and 5 fall inside the piece, 10 is the carriage return
        // and 11 the line feed. A fault at 11 leaves the carriage return printed without its line
        // feed.
        for (const std::size_t failAt : {std::size_t(0), std::size_t(5), std::size_t(10), std::size_t(11)}) {
            SimPrinter printer;
            printer.failAtByte = failAt;
            printer.writeFault = c.fault;
            PrinterChannel channel(printer);
            const auto failure = failureOf([&] {
                channel.printItem(line);
                channel.printLineEnd();
                // The fault has already thrown by now, so this piece must leave no trace in the
                // printed bytes.
                channel.printItem("never");
            });
            EXPECT_EQ(failure, c.number) << "at byte " << failAt;
            EXPECT_EQ(printer.printed, (line + "\r\n").substr(0, failAt)) << "at byte " << failAt;
        }
    }
}

}  // namespace
}  // namespace tallyvox::devices
