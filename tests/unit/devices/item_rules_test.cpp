// The channel against the rules taken one byte at a time, on many generated
// files whose items cross the 512-byte blocks and the window that holds them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "devices/answer_file_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/sim/sim_files.hpp"
#include "platform/sim/sim_platform.hpp"
#include "support/cut_reads.hpp"
#include "support/reference_items.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::devices {
namespace {

// Makes generated bytes readable in a failure message: those outside 32 to 126 appear as their
// decimal code, so a carriage return and line feed print as <13><10>.
std::string printable(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        // Without the cast, bytes above 127 would be negative where char is signed, and would
        // print as negative codes.
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code < 127) {
            text.push_back(c);
        } else {
            text.append("<").append(std::to_string(code)).append(">");
        }
    }
    return text;
}

// Gives the channel's answer the form the reference uses, a string for an item and an int for a
// failure, so that one comparison covers both.
testing::ReferenceItems::Result channelRead(AnswerFileChannel& channel) {
    try {
        return std::string(channel.readItemView(1));
    } catch (const failures::FatalError& error) {
        return int(error.id());
    }
}

// Channel and reference go through the same bytes in step, each call starting where the last one
// stopped. The checks are ASSERTs because after one difference all later calls would be out of
// step.
TEST(ItemRules, TheChannelReadsAsTheRulesSay) {
    // Mostly ordinary lines, with every byte that has a rule mixed in.
    std::string alphabet = "aaaaaaaaaaaaaaaaFrom:  \t\r\r\r\n\n,,\"";
    // Added separately because a zero byte inside the literal would end the string there.
    alphabet.push_back('\0');
    alphabet.push_back('\x1a');
    std::mt19937 random(1990);
    testing::TempDirectory directory;
    platform::sim::VirtualTime time;
    platform::sim::SimKeyboard keyboard(time);
    for (int file = 0; file < 400; ++file) {
        std::string bytes;
        // From 0 to 1599 bytes, so some files may be empty and the longest cross the block ends at
        // 512, 1024 and 1536.
        const std::size_t length = random() % 1600;
        const bool withEndMark = random() % 4 == 0;
        for (std::size_t i = 0; i < length; ++i) {
            char c = alphabet[random() % alphabet.size()];
            // Three files in four hold no end mark; a 'b' takes its place.
            if (c == '\x1a' && !withEndMark) c = 'b';
            bytes += c;
        }
        platform::sim::SimFiles files;
        AnswerFileChannel channel(files, keyboard);
        std::string name = "F";
        name.append(std::to_string(file));
        channel.openAnswerFile(directory.write(name, bytes), 1);
        testing::ReferenceItems reference(bytes);
        // The loop normally ends at the end of the data or at a failure; the bound stops it if
        // neither comes.
        for (int call = 0; call < 2000; ++call) {
            const bool testFirst = random() % 5 != 0;  // sometimes read without an end test, as the scan does
            if (testFirst) {
                const std::int16_t expected = reference.atEnd();
                ASSERT_EQ(channel.atEnd(1), expected) << "call " << call << " of " << printable(bytes);
                if (expected != 0) break;
            }
            const auto expected = reference.readItem();
            ASSERT_EQ(channelRead(channel), expected) << "call " << call << " of " << printable(bytes);
            if (std::holds_alternative<int>(expected)) break;
        }
    }
}

// Answer-file-like lines of every length, now and then far longer than the
// window, with the bytes that have a rule at their starts, ends and inside.
std::string generatedAnswers(std::mt19937& random, std::size_t bytesWanted) {
    // Repeated values in these tables are weights: "\r\n" stands four times among ten line ends,
    // so it closes about four lines in ten.
    static const std::string kEnds[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\r", ",", ", ", "\n", "\n\r", "\r\n\r\n"};
    static const std::string kStarts[] = {"", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                          " ", "  \t", "\t", "\"", " \"", "\t\"", ","};
    static const std::string kInside[] = {"a", "From:", " ", "\t", "x", "\"", std::string(1, '\0'), "\n"};
    std::string bytes;
    const bool withEndMark = random() % 4 == 0;
    // Whole lines are added, so the result can be longer than asked; asking for 0 bytes gives an
    // empty file.
    while (bytes.size() < bytesWanted) {
        bytes += kStarts[random() % std::size(kStarts)];
        // About one line in 400 can be up to 32999 bytes long; the others have at most 69 before
        // their ends.
        const std::size_t length = random() % 400 == 0 ? random() % 33000 : random() % 70;
        const bool plain = random() % 4 != 0;
        for (std::size_t i = 0; i < length; ++i) {
            if (plain || random() % 8 != 0)
                bytes += char('A' + random() % 26);
            else
                bytes += kInside[random() % std::size(kInside)];
        }
        if (random() % 6 == 0) bytes += "   ";
        bytes += kEnds[random() % std::size(kEnds)];
        // Drawn only after a line's end, so the mark never falls inside a line.
        if (withEndMark && random() % 3000 == 0) bytes += '\x1a';
    }
    return bytes;
}

// Every way of reading an item; each must give what the rules give.
enum class ReadWay { View, KeptView };

// Besides the items, this compares the number of reads after each step. A channel that fetched a
// block too early or too late would fail here even if its items were right.
TEST(ItemRules, TheChannelReadsItsBlocksWhenTheRulesDo) {
    std::mt19937 random(2026);
    testing::TempDirectory directory;
    platform::sim::VirtualTime time;
    platform::sim::SimKeyboard keyboard(time);
    // The second cut delivers 1 to 512 bytes; the third delivers 1 byte at reads 3, 10, 17 and so
    // on, and 511 otherwise. Neither delivers 0, which would look like the end of the data.
    const testing::ReadCut cuts[] = {
        testing::kWholeReads,
        [](std::size_t read) { return std::size_t(1 + read * 2654435761u % 512); },
        [](std::size_t read) { return std::size_t(read % 7 == 3 ? 1 : 511); },
    };
    for (int file = 0; file < 60; ++file) {
        const std::string bytes = generatedAnswers(random, random() % 120000);
        const testing::ReadCut& cut = cuts[file % std::size(cuts)];
        platform::sim::SimFiles disk;
        testing::CutReads files(disk, cut);
        AnswerFileChannel channel(files, keyboard);
        channel.openAnswerFile(directory.write("F" + std::to_string(file), bytes), 1);
        // The reference gets the same cut as the channel's files, or the read counts could not be
        // compared.
        testing::ReferenceItems reference(bytes, cut);
        // Kept across calls, so anything left over from a longer earlier item would show in the
        // comparison.
        std::string kept;
        for (int call = 0;; ++call) {
            const std::string where = "file " + std::to_string(file) + ", call " + std::to_string(call);
            if (random() % 5 != 0) {
                const std::int16_t expected = reference.atEnd();
                ASSERT_EQ(channel.atEnd(1), expected) << where;
                ASSERT_EQ(files.reads, reference.reads()) << where << ", after the end test";
                if (expected != 0) break;
            }
            const auto expected = reference.readItem();
            testing::ReferenceItems::Result got;
            try {
                // Both ways call readItemView exactly once, so the channel moves on by one item
                // whichever is drawn.
                switch (ReadWay(random() % 2)) {
                    case ReadWay::View: got = std::string(channel.readItemView(1)); break;
                    case ReadWay::KeptView:
                        keepItem(channel.readItemView(1), kept);
                        got = kept;
                        break;
                }
            } catch (const failures::FatalError& error) {
                got = int(error.id());
            }
            ASSERT_EQ(got, expected) << where;
            ASSERT_EQ(files.reads, reference.reads()) << where << ", after the item";
            // Leaves only after the failure number and the read count have been compared too.
            if (std::holds_alternative<int>(expected)) break;
        }
    }
}

}  // namespace
}  // namespace tallyvox::devices
