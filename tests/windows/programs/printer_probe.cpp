// A Windows program of the printer tests: prints a file's bytes through the
// Windows printer, one byte at a time as the printer channel does, and says
// on its standard output how each step went:
//   open <status>
//   wrote <bytes written> [<status of the write that failed> after <ms>]
//   close <status>
// Usage: printer_probe.exe TITLE DEVICE_TAKE_BOUND_MS FILE
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/windows/printer/windows_printer.hpp"

namespace {

using tallyvox::platform::PrinterStatus;

const char* nameOf(PrinterStatus status) {
    switch (status) {
        case PrinterStatus::Ok: return "Ok";
        case PrinterStatus::NoDevice: return "NoDevice";
        case PrinterStatus::OutOfPaper: return "OutOfPaper";
        case PrinterStatus::WriteFault: return "WriteFault";
        case PrinterStatus::NotReady: return "NotReady";
        case PrinterStatus::Other: return "Other";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: printer_probe TITLE DEVICE_TAKE_BOUND_MS FILE\n");
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    tallyvox::platform::windows::WindowsPrinter printer(std::chrono::milliseconds(std::atoi(argv[2])));

    const PrinterStatus opened = printer.open(argv[1]);
    std::printf("open %s\n", nameOf(opened));
    std::fflush(stdout);
    if (opened != PrinterStatus::Ok) return 0;
    std::size_t written = 0;
    PrinterStatus failed = PrinterStatus::Ok;
    long long failedAfterMs = 0;
    for (const char byte : bytes) {
        const auto before = std::chrono::steady_clock::now();
        failed = printer.writeByte(static_cast<std::uint8_t>(byte));
        if (failed != PrinterStatus::Ok) {
            failedAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
            break;
        }
        ++written;
    }
    if (failed == PrinterStatus::Ok) {
        std::printf("wrote %zu\n", written);
    } else {
        std::printf("wrote %zu %s after %lld\n", written, nameOf(failed), failedAfterMs);
    }
    std::fflush(stdout);
    std::printf("close %s\n", nameOf(printer.close()));
    std::fflush(stdout);
    return 0;
}
