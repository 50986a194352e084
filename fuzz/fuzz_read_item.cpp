// Random bytes as an answer file: the channel must read them as the item rules
// taken one byte at a time say, end tests and failures included.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "devices/answer_file_channel.hpp"
#include "failures/fatal_error.hpp"
#include "platform/posix/posix_files.hpp"
#include "support/reference_items.hpp"

namespace {

// The answer file has no keyboard to read.
class NoKeyboard : public tallyvox::platform::Keyboard {
public:
    std::optional<tallyvox::platform::PcKey> takeKey() override { return std::nullopt; }
    tallyvox::platform::PcKey waitKey() override { std::abort(); }
    bool keyWaiting() override { return false; }
    void flush() override {}
};

// One fixture file for the whole run, removed when the fuzzer ends.
const std::string& fixturePath() {
    static const struct Fixture {
        std::string path = "/tmp/tallyvox-fuzz-" + std::to_string(::getpid()) + ".TXT";
        ~Fixture() { std::remove(path.c_str()); }
    } fixture;
    return fixture.path;
}

tallyvox::testing::ReferenceItems::Result channelRead(tallyvox::devices::AnswerFileChannel& channel) {
    try {
        return channel.readItem(1);
    } catch (const tallyvox::failures::FatalError& error) {
        return int(error.id());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte decides where the end tests are left out, as the scan does after a From: item.
    const std::uint8_t pattern = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::ofstream(fixturePath(), std::ios::binary | std::ios::trunc) << bytes;

    tallyvox::platform::posix::PosixFiles files;
    NoKeyboard keyboard;
    tallyvox::devices::AnswerFileChannel channel(files, keyboard);
    channel.openAnswerFile(fixturePath(), 1);
    tallyvox::testing::ReferenceItems reference(bytes);
    for (unsigned call = 0;; ++call) {
        if ((pattern >> (call % 8) & 1) == 0) {
            const std::int16_t expected = reference.atEnd();
            if (channel.atEnd(1) != expected) std::abort();
            if (expected != 0) break;
        }
        const auto expected = reference.readItem();
        if (channelRead(channel) != expected) std::abort();
        if (std::holds_alternative<int>(expected)) break;
    }
    channel.closeFile(1);
    return 0;
}
