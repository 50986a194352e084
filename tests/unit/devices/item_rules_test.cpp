// The channel against the rules taken one byte at a time, on many generated
// files whose items cross the 512-byte blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "devices/answer_file_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/sim/sim_files.hpp"
#include "platform/sim/sim_platform.hpp"
#include "support/reference_items.hpp"
#include "support/temp_directory.hpp"

namespace tallyvox::devices {
namespace {

std::string printable(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code < 127) {
            text.push_back(c);
        } else {
            text.append("<").append(std::to_string(code)).append(">");
        }
    }
    return text;
}

testing::ReferenceItems::Result channelRead(AnswerFileChannel& channel) {
    try {
        return channel.readItem(1);
    } catch (const failures::FatalError& error) {
        return int(error.id());
    }
}

TEST(ItemRules, TheChannelReadsAsTheRulesSay) {
    // Mostly ordinary lines, with every byte that has a rule mixed in.
    std::string alphabet = "aaaaaaaaaaaaaaaaFrom:  \t\r\r\r\n\n,,\"";
    alphabet.push_back('\0');
    alphabet.push_back('\x1a');
    std::mt19937 random(1990);
    testing::TempDirectory directory;
    platform::sim::VirtualTime time;
    platform::sim::SimKeyboard keyboard(time);
    for (int file = 0; file < 400; ++file) {
        std::string bytes;
        const std::size_t length = random() % 1600;
        const bool withEndMark = random() % 4 == 0;
        for (std::size_t i = 0; i < length; ++i) {
            char c = alphabet[random() % alphabet.size()];
            if (c == '\x1a' && !withEndMark) c = 'b';
            bytes += c;
        }
        platform::sim::SimFiles files;
        AnswerFileChannel channel(files, keyboard);
        std::string name = "F";
        name.append(std::to_string(file));
        channel.openAnswerFile(directory.write(name, bytes), 1);
        testing::ReferenceItems reference(bytes);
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

}  // namespace
}  // namespace tallyvox::devices
