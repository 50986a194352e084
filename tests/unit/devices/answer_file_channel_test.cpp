/*
 * Exercises AnswerFileChannel, which opens answer files and the keyboard under a number, splits
 * their bytes into items and reports trouble as a FatalError carrying a message number. The
 * platform underneath is simulated: SimFiles reads fixtures from a temporary directory, counts its
 * calls and can be told to refuse or fail, and SimKeyboard supplies typed keys. A number has to be
 * opened before the end test or a read will work on it, and closing it makes it free again. Item
 * rules are written as lists of steps for runSteps, which stops at the first difference.
 */
#include "devices/answer_file_channel.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "failures/fatal_error.hpp"
#include "platform/sim/sim_files.hpp"
#include "platform/sim/sim_platform.hpp"
#include "support/failing_allocation.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::devices {
namespace {

using platform::HardwareFault;
using platform::OpenRefusal;
using platform::OpenRefused;
using platform::TransferRefusal;
using platform::TransferRefused;

// One call on channel 1 and what it must give.
struct Step {
    // Chooses which field is compared: endTest for AtEnd, item for ReadItem. The other one keeps
    // its default and is not looked at.
    enum class Call { AtEnd, ReadItem } call;
    // 0 while there is a next byte, -1 once the data has ended.
    std::int16_t endTest = 0;
    std::string item;
    // Set when the call must throw, and then the value fields do not count; unset when it must
    // return.
    std::optional<failures::MessageId> failure;
};

Step endTest(std::int16_t expected) { return {Step::Call::AtEnd, expected, {}, std::nullopt}; }
Step item(std::string expected) { return {Step::Call::ReadItem, 0, std::move(expected), std::nullopt}; }
// In the item tables 62 is what a read gives when no data is left, and 5 what an item that is too
// long gives.
Step readFails(failures::MessageId number) { return {Step::Call::ReadItem, 0, {}, number}; }

std::string describe(const Step& step) {
    if (step.call == Step::Call::AtEnd) return "atEnd";
    return "readItem";
}

// Runs the steps on a channel; returns the first difference, or nothing.
std::optional<std::string> runSteps(AnswerFileChannel& channel, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const std::string where = "step " + std::to_string(i) + " (" + describe(step) + "): ";
        try {
            if (step.call == Step::Call::AtEnd) {
                const std::int16_t got = channel.atEnd(1);
                if (step.failure) return where + "no failure, gave " + std::to_string(got);
                if (got != step.endTest) return where + "gave " + std::to_string(got);
            } else {
                const std::string got = std::string(channel.readItemView(1));
                if (step.failure) return where + "no failure, gave [" + got + "]";
                if (got != step.item) return where + "gave [" + got + "] (" + std::to_string(got.size()) + " bytes)";
            }
        } catch (const failures::FatalError& error) {
            // An unset failure compares unequal to each number, so an exception where a value was
            // due is reported here too.
            if (step.failure != error.id()) return where + "failed with " + std::to_string(error.id());
        }
    }
    return std::nullopt;
}

class ChannelTest : public ::testing::Test {
protected:
    // Writes the bytes into a fixture and opens it as number 1 by its absolute name.
    void openFixture(std::string_view bytes, const std::string& name = "ANSWERS.TXT") {
        channel.openAnswerFile(directory.write(name, bytes), 1);
    }

    // The order of these members matters: the channel is handed files and keyboard, and the
    // keyboard is handed time, so they are built before it and destroyed after it. Tests set
    // switches on files after the channel exists, and the channel heeds them.
    testing::TempDirectory directory;
    platform::sim::VirtualTime time;
    platform::sim::SimKeyboard keyboard{time};
    platform::sim::SimFiles files;
    AnswerFileChannel channel{files, keyboard};
};

std::string repeated(char c, std::size_t count) { return std::string(count, c); }

// Outside quotes an item ends at a comma, a CR or the end of the data, and an LF right behind a CR
// goes with it. Another LF is dropped, together with a CR right behind it: in A LF LF CR CR B the
// second LF takes the first CR along and the second CR ends A. A quote guards commas and line ends
// if it is the first byte of the item. After a tab it is dropped but does not guard a comma, so
// the text splits there.
TEST_F(ChannelTest, ItemsAndEndTestsOfSmallFiles) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because some rows hold byte 0; those give their
        // length, as in A, 0, B, CR, LF, 0, CR, LF, which is 8. Literals are split after \x1a
        // where the next letter would be taken as another hex digit.
        std::string bytes;
        std::vector<Step> steps;
    };
    // The longest item that is accepted; one more byte gives failure 5. An opening quote counts
    // and leading blanks do not: a quote and 32765 characters make 32766 and pass, a quote and
    // 32766 make 32767 and fail.
    const std::string longLine = repeated('x', 32766);
    // Some rows put a pair of bytes across the 512-byte boundary. With 511 letters, CR is byte 512
    // and its LF the first byte of the next block, yet the two must still be taken as one line
    // end. With 510 letters, CR LF fills the block and byte 26 starts the next. In the rows of
    // blanks the end test gives 0, as a blank is still a next byte, but the read skips them, finds
    // nothing and fails with 62.
    const Case cases[] = {
        {"CR LF lines", "AB\r\nCD\r\n", {endTest(0), item("AB"), endTest(0), item("CD"), endTest(-1)}},
        {"CR alone leaves the next byte unread", "AB\rCD", {item("AB"), endTest(0), item("CD"), endTest(-1)}},
        {"CR at the very end", "AB\r", {item("AB"), endTest(-1), readFails(62)}},
        {"LF alone never ends an item", "AB\nCD\nEF", {item("ABCDEF"), endTest(-1)}},
        {"LF then CR is dropped and the item goes on", "AB\n\rCD\r\nE", {item("ABCD"), item("E")}},
        {"several LF and one CR are dropped, the next CR ends", "A\n\n\r\rB", {item("A"), item("B"), endTest(-1)}},
        {"byte 26 ends the data", "AB\r\nC\x1a" "D\r\n", {item("AB"), endTest(0), item("C"), endTest(-1), readFails(62)}},
        {"byte 26 as the next byte", "AB\r\n\x1a" "CD", {item("AB"), endTest(-1), endTest(-1), readFails(62)}},
        {"byte 26 after a CR", "A\r\x1a\n", {item("A"), endTest(-1)}},
        {"byte 0 is dropped", std::string("A\0B\r\n\0\r\n", 8), {item("AB"), item(""), endTest(-1)}},
        {"a closed quote keeps commas", "\"SMITH, JOHN\" X\r\n", {item("SMITH, JOHN"), item("X"), endTest(-1)}},
        {"an unclosed quote runs to the end", "\"AB\r\nC,D", {item("AB\r\nC,D"), endTest(-1)}},
        {"an unclosed quote runs to the next quote", "\"A\r\nB\"\r\nC\r\n", {item("A\r\nB"), item("C"), endTest(-1)}},
        {"a quote ended by a comma", "\"A\"  ,B\r\n", {item("A"), item("B")}},
        {"a quote ended by CR LF", "\"A\"\r\nB\r\n", {item("A"), item("B"), endTest(-1)}},
        {"a quote followed by other text", "\"A\"B\r\n", {item("A"), item("B")}},
        {"a quote followed by LF begins the next item with it", "\"A\"\nB\r\n", {item("A"), item("B")}},
        {"a quote keeps blanks and drops byte 0", std::string("\" A\0 \"", 6), {item(" A "), endTest(-1)}},
        {"a quote after text is an ordinary character", "From: \"BOB\"\r\n", {item("From: \"BOB\"")}},
        {"an empty quote", "\"\"\r\n", {item(""), endTest(-1)}},
        {"a quote at the end", "\"", {item(""), endTest(-1)}},
        {"commas at start and end", ",A,\r\n", {item(""), item("A"), item(""), endTest(-1)}},
        {"a comma splits a line, the blank after it is skipped", "From: SMITH, JOHN\r\n",
         {item("From: SMITH"), item("JOHN"), endTest(-1)}},
        {"trailing blanks go", "From: JOHN SMITH  \r\n", {item("From: JOHN SMITH")}},
        {"trailing tabs stay", "From: JOHN SMITH  \t\r\n", {item("From: JOHN SMITH  \t")}},
        {"leading blanks and tabs go", "  \tFrom: JOHN SMITH\r\n", {item("From: JOHN SMITH")}},
        {"a tab then a quote is quoted in the value", "\t\"A B\" C\r\n", {item("A B"), endTest(-1)}},
        {"a tab then a quote: the comma still ends the item", "\t\"A, B\" C\r\n", {item("A"), item("B\" C")}},
        {"a tab then an unclosed quote", "\t\"A B \r\n", {item("A B ")}},
        {"an empty file", "", {endTest(-1), readFails(62), endTest(-1)}},
        {"blanks then the end", "   ", {endTest(0), readFails(62), endTest(-1)}},
        {"blanks then byte 26", "  \x1a", {endTest(0), readFails(62)}},
        {"an empty line", "\r\nX", {item(""), item("X")}},
        {"a line of blanks", "   \r\nX", {item(""), item("X")}},
        {"a line of tabs", "\t\t\r\n", {item("")}},
        {"the end test consumes nothing", "A", {endTest(0), endTest(0), endTest(0), item("A"), endTest(-1)}},
        {"an item of 32,766 characters", longLine + "\r\nB", {item(longLine), item("B")}},
        {"an item of 32,767 characters", longLine + "y\r\n", {readFails(5)}},
        {"an item of 32,768 characters", longLine + "yz", {readFails(5)}},
        {"blanks before an item do not count", "  " + longLine, {item(longLine)}},
        {"a quoted item counts its quote", "\"" + repeated('q', 32765) + "\"", {item(repeated('q', 32765))}},
        {"a quoted item one over", "\"" + repeated('q', 32766) + "\"", {readFails(5)}},
        {"an item across many blocks", repeated('a', 1000) + "\n" + repeated('b', 1000) + "\r\n",
         {item(repeated('a', 1000) + repeated('b', 1000)), endTest(-1)}},
        {"blanks after a closing quote, then the end", "\"A\"  ", {item("A"), endTest(-1)}},
        {"blanks after a closing quote, then CR alone", "\"A\"  \rB", {item("A"), item("B"), endTest(-1)}},
        {"a tab after a closing quote begins the next item", "\"A\"\t,B", {item("A"), item(""), item("B")}},
        {"byte 26 inside a quote ends the data", "\"A\x1a" "B\"", {item("A"), endTest(-1), readFails(62)}},
        {"byte 0 among the leading blanks", std::string("  \0 \tA \r\n", 9), {item("A"), endTest(-1)}},
        {"a line feed first", " \n\n\tB\r\n", {item("B"), endTest(-1)}},
        {"a line feed last in the file", "A\n", {item("A"), endTest(-1)}},
        {"CR ends a block and its LF begins the next", repeated('a', 511) + "\r\nB",
         {item(repeated('a', 511)), endTest(0), item("B"), endTest(-1)}},
        {"LF ends a block and the CR dropped with it begins the next", repeated('a', 511) + "\n\rB\r\n",
         {item(repeated('a', 511) + "B"), endTest(-1)}},
        {"byte 26 begins a block", repeated('a', 510) + "\r\n\x1a" "B",
         {item(repeated('a', 510)), endTest(-1), readFails(62)}},
        {"a quoted item across blocks", "\"" + repeated('q', 600) + "\"\r\nB",
         {item(repeated('q', 600)), item("B"), endTest(-1)}},
    };
    for (const auto& c : cases) {
        // Each row gets its own directory, files and channel, so a row that goes wrong leaves no
        // open number 1 and no half-read data to the next.
        testing::TempDirectory fixture;
        platform::sim::SimFiles caseFiles;
        AnswerFileChannel caseChannel(caseFiles, keyboard);
        caseChannel.openAnswerFile(fixture.write("ANSWERS.TXT", c.bytes), 1);
        const auto difference = runSteps(caseChannel, c.steps);
        EXPECT_FALSE(difference) << c.name << ": " << difference.value_or("");
    }
}

TEST_F(ChannelTest, DiskFilesAreReadInBlocksOf512) {
    openFixture(repeated('a', 2000) + "\r\n");
    EXPECT_EQ(std::string(channel.readItemView(1)).size(), 2000u);
    // This is the size asked for, not the size delivered: 2002 bytes are three full blocks and 466
    // more, yet the smallest request is still 512. The fourth block holds the CR LF, so no fifth
    // read is needed to end the item.
    EXPECT_EQ(files.smallestReadBytes, 512u);
    EXPECT_EQ(files.largestReadBytes, 512u);
    EXPECT_EQ(files.reads, 4u);  // 2002 bytes
}

TEST_F(ChannelTest, InLargeBlocksADiskFileIsReadInFewerCallsWithTheSameItems) {
    openFixture(repeated('a', 9000) + "\r\n" + repeated('b', 20000) + ",C\r\n");
    // Given after the open, for that number, and before its first read.
    channel.readInLargeBlocks(1);
    EXPECT_EQ(std::string(channel.readItemView(1)), repeated('a', 9000));
    EXPECT_EQ(std::string(channel.readItemView(1)), repeated('b', 20000));  // longer than the window: gathered
    EXPECT_EQ(std::string(channel.readItemView(1)), "C");
    EXPECT_EQ(channel.atEnd(1), -1);
    EXPECT_EQ(files.largestReadBytes, kLargeBlockBytes);
    EXPECT_EQ(files.reads, 29026 / kLargeBlockBytes + 2);  // the last block short, then nothing
}

TEST_F(ChannelTest, TheEndTestAtABlockBoundaryReadsOneBlockAndMovesNothing) {
    // 510 letters and CR LF are exactly 512 bytes, so B is the first byte of the second block.
    openFixture(repeated('a', 510) + "\r\nB\r\n");
    EXPECT_EQ(std::string(channel.readItemView(1)), repeated('a', 510));
    EXPECT_EQ(files.reads, 1u);
    // The first of these calls has to fetch the second block to see whether a byte follows. The
    // other two find it there, so the count stays at 2 and B is still unread.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(channel.atEnd(1), 0) << i;
    EXPECT_EQ(files.reads, 2u);
    EXPECT_EQ(std::string(channel.readItemView(1)), "B");
    EXPECT_EQ(channel.atEnd(1), -1);
}

TEST_F(ChannelTest, CharacterDevicesReadOneByteAndTakeByte26AsData) {
    // Has to be set before the open, which is where a device is switched to raw transfer, once.
    files.characterDevices = true;
    // The items are A 26 B, then a quoted 26, a bare 26 and C. In a disk file the same bytes would
    // end at the first 26, after A.
    openFixture("A\x1a" "B\r\n\"\x1a\"\r\x1a\r\nC");
    EXPECT_EQ(files.rawTransfers, 1u);
    const auto difference = runSteps(
        channel, {item("A\x1a" "B"), endTest(0), item("\x1a"), endTest(0), item("\x1a"), item("C"), endTest(-1)});
    EXPECT_FALSE(difference) << *difference;
    EXPECT_EQ(files.largestReadBytes, 1u);
}

TEST_F(ChannelTest, TheEndIsMetForGood) {
    const std::string path = directory.write("GROWS.TXT", "A\r\n");
    channel.openAnswerFile(path, 1);
    EXPECT_EQ(std::string(channel.readItemView(1)), "A");
    EXPECT_EQ(channel.atEnd(1), -1);
    // The end test above has met the end; from here on the channel has to answer from what it
    // remembers.
    const std::size_t readsAtEnd = files.reads;
    directory.write("GROWS.TXT", "A\r\nB\r\n");  // the file gains bytes afterwards
    EXPECT_EQ(channel.atEnd(1), -1);
    EXPECT_THROW(std::string(channel.readItemView(1)), failures::FatalError);
    EXPECT_EQ(files.reads, readsAtEnd);  // the platform is not asked again
}

// Gives the message number of a refused open, and 0 for one that succeeded, in which case number
// stays open for the caller. Another kind of exception passes through and fails the test.
failures::MessageId openFailure(AnswerFileChannel& channel, std::string_view name, int number) {
    try {
        channel.openAnswerFile(name, number);
    } catch (const failures::FatalError& error) {
        return error.id();
    }
    return 0;
}

TEST_F(ChannelTest, OpenFailuresByName) {
    directory.write("ANSWERS.TXT", "A\r\n");
    // Makes SUB a directory, so rows can name it as if it were a file, with and without a slash.
    directory.write("SUB/X.TXT", "A\r\n");
    const std::string root = directory.path().string();
    struct Case {
        std::string name;
        int number;
        failures::MessageId failure;  // 0: opens
    };
    // The checks have an order, and rows with two faults show it: A* with number 0 is refused for
    // its name, but LPT1: with number 0 for the number. So the form of the name comes first, then
    // the number, then the device word. Case does not matter, as answers.txt and lpt2: show. KYBD:
    // is the one device word here that opens.
    const Case cases[] = {
        {"", 1, failures::message::kBadFileNameOrNumber},
        {root + "/ANSWERS.TXT", 0, failures::message::kBadFileNameOrNumber},
        {root + "/ANSWERS.TXT", 256, failures::message::kBadFileNameOrNumber},
        {root + "/ANSWERS.TXT", -1, failures::message::kBadFileNameOrNumber},
        {root + "/A*", 0, failures::message::kBadFileName},  // the name is checked before the number
        {root + "/ANSWERS.TXT", 255, 0},
        {root + "/answers.txt", 1, 0},
        {root + "/NOFILE.TXT", 1, failures::message::kFileNotFound},
        {root + "/NODIR/X.TXT", 1, failures::message::kPathNotFound},
        {root + "/ANSWERS.TXT/X", 1, failures::message::kPathNotFound},
        {root + "/SUB", 1, failures::message::kPathFileAccessError},
        {root + "/SUB/", 1, failures::message::kPathFileAccessError},
        {root + "/SUB/X.TXT", 1, 0},
        {root + "/.HIDDEN", 1, failures::message::kBadFileName},
        {root + "/A;B", 1, failures::message::kBadFileName},
        // A drive the system does not have (on Linux, none is there at all).
        {"Q:\\ANSWERS.TXT", 1, failures::message::kDeviceUnavailable},
        {"Q:ANSWERS.TXT", 1, failures::message::kDeviceUnavailable},
        {"LPT1:", 1, failures::message::kBadFileMode},
        {"lpt2:", 1, failures::message::kBadFileMode},
        {"LPT3:", 1, failures::message::kBadFileMode},
        {"SCRN:", 1, failures::message::kBadFileMode},
        {"cons:", 1, failures::message::kBadFileMode},
        {"COM1:9600,N,8,1", 1, failures::message::kDeviceUnavailable},
        {"COM2:", 1, failures::message::kDeviceUnavailable},
        {"PIPE:", 1, failures::message::kDeviceUnavailable},
        {"LPT1:", 0, failures::message::kBadFileNameOrNumber},  // a device word is checked after the number
        {"KYBD:", 1, 0},
        {"LPT4:", 1, failures::message::kBadFileName},  // no device word: a colon in a file name
    };
    for (const auto& c : cases) {
        platform::sim::SimFiles caseFiles;
        AnswerFileChannel caseChannel(caseFiles, keyboard);
        EXPECT_EQ(openFailure(caseChannel, c.name, c.number), c.failure) << c.name << " as " << c.number;
        // Rows that open and rows that are refused must both end with no handles, so a refused
        // open may not keep one.
        caseChannel.closeAllFiles();
        EXPECT_EQ(caseFiles.openHandles, 0) << c.name;
    }
}

TEST_F(ChannelTest, ANumberOpensOnce) {
    const std::string path = directory.write("ANSWERS.TXT", "A\r\n");
    channel.openAnswerFile(path, 1);
    EXPECT_EQ(openFailure(channel, path, 1), failures::message::kFileAlreadyOpen);
    // The same file may be open under two numbers; it is the number that may not be used twice.
    // The count of 2 below shows that the refused open took no handle.
    EXPECT_EQ(openFailure(channel, path, 2), 0);
    EXPECT_EQ(files.openHandles, 2);
    channel.closeFile(1);
    EXPECT_EQ(openFailure(channel, path, 1), 0);
}

TEST_F(ChannelTest, ARelativeNameGoesBelowTheCurrentDirectory) {
    directory.write("ANSWERS.TXT", "A\r\n");
    // The current directory belongs to the whole process, so the old one is kept to be set back
    // before the last checks.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.path());
    // The folder as the platform names it (on Windows with its drive: "/Z:/tmp/...").
    const platform::CurrentDirectory current = files.currentDirectory();
    ASSERT_TRUE(std::holds_alternative<std::string>(current));
    EXPECT_TRUE(std::get<std::string>(current).ends_with(directory.path().string())) << std::get<std::string>(current);
    EXPECT_EQ(openFailure(channel, "answers.txt", 1), 0);
    // Number 2 is refused twice, first with the directory unknown and then with it removed, and
    // must still be free for the full name after that.
    files.currentDirectoryUnknown = true;
    EXPECT_EQ(openFailure(channel, "ANSWERS.TXT", 2), failures::message::kDeviceUnavailable);
    files.currentDirectoryUnknown = false;
    files.currentDirectoryRemoved = true;
    EXPECT_EQ(openFailure(channel, "ANSWERS.TXT", 2), failures::message::kPathNotFound);
    EXPECT_EQ(openFailure(channel, directory.path().string() + "/ANSWERS.TXT", 2), 0);  // a full name needs none
    std::filesystem::current_path(previous);
    // Two paths for four tries: the other two were given up without a path being opened.
    ASSERT_EQ(files.openedPaths.size(), 2u);
    // The current directory keeps its own letter case and just the given name is put in capitals,
    // whereas a full name is put in capitals as a whole.
    EXPECT_EQ(files.openedPaths[0], std::get<std::string>(current) + "/ANSWERS.TXT");
    std::string fullName = directory.path().string() + "/ANSWERS.TXT";
    // The cast is needed because a plain char may be negative, which toupper does not accept.
    for (char& c : fullName) c = char(std::toupper(static_cast<unsigned char>(c)));  // the channel upper-cases a name
    EXPECT_EQ(files.openedPaths[1], fullName);
}

TEST_F(ChannelTest, ChannelsThatAreNotOpen) {
    // 0 and 256 are out of range, the others in range but not open, and both kinds must fail
    // alike.
    for (const int number : {0, 1, 2, 255, 256}) {
        EXPECT_EQ(openFailure(channel, "", 1), failures::message::kBadFileNameOrNumber);
        try {
            channel.atEnd(number);
            ADD_FAILURE() << "atEnd " << number;
        } catch (const failures::FatalError& error) {
            EXPECT_EQ(error.id(), failures::message::kBadFileNameOrNumber) << number;
        }
        try {
            std::string(channel.readItemView(number));
            ADD_FAILURE() << "readItem " << number;
        } catch (const failures::FatalError& error) {
            EXPECT_EQ(error.id(), failures::message::kBadFileNameOrNumber) << number;
        }
        EXPECT_NO_THROW(channel.closeFile(number)) << number;
    }
    // Closing a number that is not open is no error and does not reach the platform.
    EXPECT_EQ(files.closes, 0u);
}

TEST_F(ChannelTest, TheKeyboardReadsKeystrokesAndHasNoEndTest) {
    channel.openAnswerFile("kybd:anything", 1);
    // Four items: AB up to the CR, C up to the comma, D up to the next CR, and byte 26, which is
    // data on the keyboard and not an end.
    keyboard.type("AB\r\nC,D\r\x1a\r");
    try {
        // The failed end test may not swallow a key: the read after it still has to give the whole
        // AB.
        channel.atEnd(1);
        ADD_FAILURE() << "the end test on the keyboard did not fail";
    } catch (const failures::FatalError& error) {
        EXPECT_EQ(error.id(), failures::message::kIllegalFunctionCall);
    }
    EXPECT_EQ(std::string(channel.readItemView(1)), "AB");
    EXPECT_EQ(std::string(channel.readItemView(1)), "C");  // the line feed after the CR was not read with it: it is dropped here
    EXPECT_EQ(std::string(channel.readItemView(1)), "D");
    EXPECT_EQ(std::string(channel.readItemView(1)), "\x1a");
    channel.closeFile(1);
    // No platform file stands behind the keyboard channel, so there is nothing to close there.
    EXPECT_EQ(files.closes, 0u);
}

// Reads number 1 to its end and gives 0, or the message number of the first failure, whether the
// end test or the read met it.
failures::MessageId readFailure(AnswerFileChannel& channel) {
    try {
        while (channel.atEnd(1) == 0) std::string(channel.readItemView(1));
    } catch (const failures::FatalError& error) {
        return error.id();
    }
    return 0;
}

TEST_F(ChannelTest, RefusalsAndFaultsOfThePlatform) {
    // 602 bytes, so a disk file takes two blocks, the second with 90 bytes, and a fault can strike
    // after a good read.
    const std::string path = directory.write("ANSWERS.TXT", repeated('a', 600) + "\r\n");
    struct Case {
        const char* name;
        std::optional<platform::sim::SimFiles::OpenFault> openFault;
        std::optional<platform::sim::SimFiles::TransferFault> readFault;
        std::optional<platform::sim::SimFiles::TransferFault> closeFault;
        // The same refusal can give another number on a device: a sharing violation on a read is
        // 70 for a disk file and 57 for a device.
        bool characterDevice;
        failures::MessageId failure;
    };
    const Case cases[] = {
        {"open: path not found", OpenRefused{OpenRefusal::PathNotFound}, {}, {}, false, 76},
        {"open: file not found", OpenRefused{OpenRefusal::FileNotFound}, {}, {}, false, 53},
        {"open: access denied", OpenRefused{OpenRefusal::AccessDenied}, {}, {}, false, 75},
        {"open: sharing violation", OpenRefused{OpenRefusal::SharingViolation}, {}, {}, false, 70},
        {"open: lock violation", OpenRefused{OpenRefusal::LockViolation}, {}, {}, false, 70},
        {"open: no free handle", OpenRefused{OpenRefusal::NoFreeHandle}, {}, {}, false, 67},
        {"open: bad name", OpenRefused{OpenRefusal::BadName}, {}, {}, false, 64},
        {"open: other", OpenRefused{OpenRefusal::Other}, {}, {}, false, 53},
        {"open: drive not ready", HardwareFault::DriveNotReady, {}, {}, false, 71},
        {"open: unreadable medium", HardwareFault::UnreadableMedium, {}, {}, false, 72},
        {"open: other fault", HardwareFault::Other, {}, {}, false, 57},
        {"read: sharing violation", {}, TransferRefused{TransferRefusal::SharingViolation}, {}, false, 70},
        {"read: lock violation", {}, TransferRefused{TransferRefusal::LockViolation}, {}, false, 70},
        {"read: other", {}, TransferRefused{TransferRefusal::Other}, {}, false, 75},
        {"read on a device: sharing", {}, TransferRefused{TransferRefusal::SharingViolation}, {}, true, 57},
        {"read on a device: other", {}, TransferRefused{TransferRefusal::Other}, {}, true, 57},
        {"read: device not ready", {}, HardwareFault::DeviceNotReady, {}, true, 24},
        {"read: no such unit", {}, HardwareFault::NoSuchUnit, {}, false, 68},
        {"close: lock violation", {}, {}, TransferRefused{TransferRefusal::LockViolation}, false, 70},
        {"close: other", {}, {}, TransferRefused{TransferRefusal::Other}, false, 75},
        {"close on a device", {}, {}, TransferRefused{TransferRefusal::LockViolation}, true, 57},
        {"close: write protected", {}, {}, HardwareFault::WriteProtected, false, 70},
    };
    for (const auto& c : cases) {
        platform::sim::SimFiles caseFiles;
        caseFiles.openFault = c.openFault;
        // Reads are counted from 0, so 1 is the second. On a character device that is the second
        // byte, as it is read one byte at a time.
        if (c.readFault) {
            caseFiles.failAtRead = 1;  // the second block
            caseFiles.readFault = *c.readFault;
        }
        caseFiles.closeFault = c.closeFault;
        caseFiles.characterDevices = c.characterDevice;
        AnswerFileChannel caseChannel(caseFiles, keyboard);
        failures::MessageId failure = openFailure(caseChannel, path, 1);
        // Each stage runs if the one before gave no failure, so a read fault needs a good open,
        // and a close fault a file read to its end.
        if (failure == 0) failure = readFailure(caseChannel);
        if (failure == 0) {
            try {
                caseChannel.closeFile(1);
            } catch (const failures::FatalError& error) {
                failure = error.id();
                EXPECT_NO_THROW(caseChannel.closeFile(1)) << c.name << ": a refused close leaves it closed";
                EXPECT_THROW(caseChannel.atEnd(1), failures::FatalError) << c.name;
            }
        }
        EXPECT_EQ(failure, c.failure) << c.name;
    }
}

TEST_F(ChannelTest, ARefusedRawTransferFailsAndLeavesNothingOpen) {
    files.characterDevices = true;
    files.refuseRawTransfer = true;
    // The handle is obtained before raw transfer is asked for, so it has to be given back when
    // that is refused.
    EXPECT_EQ(openFailure(channel, directory.write("DEV", "A"), 1), failures::message::kDeviceIoError);
    EXPECT_EQ(files.openHandles, 0);
    EXPECT_THROW(channel.atEnd(1), failures::FatalError);
}

TEST_F(ChannelTest, CloseAllFilesClosesEveryChannel) {
    const std::string path = directory.write("ANSWERS.TXT", "A\r\n");
    for (const int number : {1, 7, 255}) channel.openAnswerFile(path, number);
    channel.openAnswerFile("KYBD:", 2);
    // Four channels are open but three handles, as the keyboard takes none.
    EXPECT_EQ(files.openHandles, 3);
    channel.closeAllFiles();
    EXPECT_EQ(files.openHandles, 0);
    for (const int number : {1, 2, 7, 255}) EXPECT_THROW(channel.atEnd(number), failures::FatalError) << number;
}

TEST_F(ChannelTest, RunningOutOfMemory) {
    const std::string path = directory.write("ANSWERS.TXT", repeated('a', 4000) + "\r\nB\r\n");
    {
        // In force as long as the object lives. The braces end it before the second open, which
        // needs the memory and must find number 1 still free.
        const testing::FailingAllocation noBlocks(sizeof(AnswerFile));
        EXPECT_EQ(openFailure(channel, path, 1), failures::message::kOutOfMemory);
    }
    EXPECT_EQ(files.openHandles, 0);
    channel.openAnswerFile(path, 1);
    // Declared outside the braces so that it is checked once allocation works again, as a failing
    // check may itself need memory.
    failures::MessageId failure = 0;
    {
        // The item has 4000 characters, more than a 512-byte block, so it has to be gathered in a
        // larger text. Running out there gives the string space failure and not the memory failure
        // of the open.
        const testing::FailingAllocation noLongTexts(1000);
        try {
            std::string(channel.readItemView(1));
        } catch (const failures::FatalError& error) {
            failure = error.id();
        }
    }
    EXPECT_EQ(failure, failures::message::kOutOfStringSpace);
}

}  // namespace
}  // namespace tallyvox::devices
