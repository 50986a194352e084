// A long report streamed through the CUPS printer to a private cupsd whose
// queue throws the bytes away: the rate at which bytes leave, and how much the
// process's peak memory grows while a job of many megabytes goes out (it must
// not grow with the report).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "../tests/support/private_cups_server.hpp"
#include "platform/posix/printer/cups_printer.hpp"

namespace {

using tallyvox::platform::PrinterStatus;
using tallyvox::platform::posix::CupsPrinter;

constexpr std::size_t kBytesPerMb = 1024 * 1024;

long peakRssKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An entry line as the report prints it: from line, blank, date line, CR LF.
const std::string kLine = std::string("From: JOHN SMITH") + std::string(45, ' ') + " 08-15-90\r\n";

void BM_StreamReportToCups(benchmark::State& state) {
    ::signal(SIGPIPE, SIG_IGN);
    tallyvox::testing::PrivateCupsServer server;
    if (!server.ready() || !server.command("lpadmin -p discard -E -v capture:/dev/null")) {
        state.SkipWithError("no private cupsd");
        return;
    }
    const tallyvox::testing::UsingCupsServer pointedAtIt(server);
    const std::size_t reportBytes = static_cast<std::size_t>(state.range(0)) * kBytesPerMb;
    long growthKb = 0;
    for (auto _ : state) {
        CupsPrinter printer("discard");
        if (printer.open("TALLYVOX bench") != PrinterStatus::Ok) {
            state.SkipWithError("open failed");
            return;
        }
        // The first megabyte settles the buffers; growth is counted after it.
        long settledKb = 0;
        for (std::size_t sent = 0; sent < reportBytes; sent += kLine.size()) {
            if (sent >= kBytesPerMb && settledKb == 0) settledKb = peakRssKb();
            for (const char byte : kLine) {
                if (printer.writeByte(static_cast<std::uint8_t>(byte)) != PrinterStatus::Ok) {
                    state.SkipWithError("write refused");
                    return;
                }
            }
        }
        printer.close();
        growthKb = peakRssKb() - settledKb;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * reportBytes));
    state.counters["peak_rss_growth_kb"] = static_cast<double>(growthKb);
}
BENCHMARK(BM_StreamReportToCups)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
