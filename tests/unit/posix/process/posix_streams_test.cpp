#include "platform/posix/process/posix_streams.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/process/posix_signals.hpp"

namespace tallyvox::platform::posix {
namespace {

// Standard output goes to a temporary file while `run` runs; gives what reached it.
std::string standardOutputOf(const std::function<void()>& run) {
    char name[] = "/tmp/tallyvox-streams-XXXXXX";
    const int file = mkstemp(name);
    if (file < 0) return "(no temporary file)";
    unlink(name);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    run();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string written;
    char bytes[256];
    lseek(file, 0, SEEK_SET);
    for (ssize_t got; (got = read(file, bytes, sizeof bytes)) > 0;) written.append(bytes, std::size_t(got));
    close(file);
    return written;
}

void write(PosixStreams& streams, std::string_view text) {
    streams.writeOutput(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Each step writes a text, hands the buffer on as a stop or ending signal
// does ('!'), or flushes ('|'); every byte must arrive once, in order.
TEST(PosixStreams, BufferedOutputReachesStandardOutputOnceWhateverHandsItOn) {
    struct Case {
        std::vector<std::string_view> steps;
    };
    const Case cases[] = {
        {{"abc", "|"}},
        {{"abc", "!", "|"}},
        {{"abc", "!", "de", "|"}},
        {{"abc", "!", "!", "de", "!", "|"}},
        {{"abc", "|", "!", "de", "|"}},
        {{"abc", "!", "|", "de", "!", "fg"}},  // the end of the streams flushes what is left
    };
    for (const Case& test : cases) {
        std::string expected;
        const std::string written = standardOutputOf([&] {
            PosixStreams streams;
            for (const std::string_view step : test.steps) {
                if (step == "!") {
                    signals::handOnOutput();
                } else if (step == "|") {
                    streams.flushOutput();
                } else {
                    write(streams, step);
                    expected += step;
                }
            }
        });
        std::string steps;
        for (const std::string_view step : test.steps) steps += std::string(step) + " ";
        EXPECT_EQ(written, expected) << "steps: " << steps;
    }
}

}  // namespace
}  // namespace tallyvox::platform::posix
