// Marks a buffer of answer-file bytes, over and over, by one way of marking
// (devices/line_stops.hpp): for counting the instructions a way spends on a
// byte (scripts/count-scan-instructions runs it under qemu, which can log
// every instruction it runs). The bytes are the differential tests' files.
// Usage: tallyvox_scan_bytes line|pass WAY KILOBYTES PASSES
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devices/line_stops.hpp"
#include "support/mixed_answer_files.hpp"

namespace {

template <class Marking>
const Marking* findWay(const std::vector<Marking>& ways, const char* name) {
    for (const Marking& way : ways)
        if (std::strcmp(way.name, name) == 0) return &way;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tallyvox::devices;
    if (argc != 5 || (std::strcmp(argv[1], "line") != 0 && std::strcmp(argv[1], "pass") != 0)) {
        std::fprintf(stderr, "usage: %s line|pass WAY KILOBYTES PASSES\n", argv[0]);
        return 2;
    }
    const bool line = std::strcmp(argv[1], "line") == 0;
    const std::size_t chunks = std::strtoul(argv[3], nullptr, 10) * 1024 / kMarkChunkBytes;
    const long passes = std::strtol(argv[4], nullptr, 10);

    std::string bytes;
    tallyvox::testing::MixedAnswerFiles files;
    while (bytes.size() < chunks * kMarkChunkBytes) bytes += files.next();
    std::vector<std::uint64_t> marks(chunks);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());

    const std::vector<LineStopMarking> lineWays = availableLineStopMarkings();
    const std::vector<PassStopMarking> passWays = availablePassStopMarkings();
    const LineStopMarking* lineWay = findWay(lineWays, argv[2]);
    const PassStopMarking* passWay = findWay(passWays, argv[2]);
    if (lineWay == nullptr || passWay == nullptr) {
        std::fprintf(stderr, "%s: this machine has no way named %s\n", argv[0], argv[2]);
        return 2;
    }
    for (long pass = 0; pass < passes; ++pass) {
        if (line) lineWay->mark(data, 0, chunks, marks.data());
        else passWay->mark(data, 0, chunks, 'F', marks.data());
    }
    std::uint64_t seen = 0;  // the marks, printed so that the compiler keeps the work
    for (const std::uint64_t word : marks) seen ^= word;
    std::printf("%016llx\n", static_cast<unsigned long long>(seen));
    return 0;
}
