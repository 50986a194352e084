// Files for the tests: the real files on disk, through the files of the system
// the tests are built for (disk_files.hpp), with faults injected on demand so
// that every error path can be driven.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.hpp"
#include "platform/sim/disk_files.hpp"

namespace tallyvox::platform::sim {

class SimFiles : public Files {
public:
    using OpenFault = std::variant<OpenRefused, HardwareFault>;
    using TransferFault = std::variant<TransferRefused, HardwareFault>;

    OpenResult openForReading(const std::string& path) override;
    OpenResult openStandardInput() override;
    ReadResult read(FileHandle handle, std::span<std::uint8_t> buffer) override;
    bool isCharacterDevice(FileHandle handle) override;
    bool readsMayWait(FileHandle handle) override { return characterDevices || disk().readsMayWait(handle); }
    bool setRawTransfer(FileHandle handle) override;
    CloseResult close(FileHandle handle) override;
    CurrentDirectory currentDirectory() override;
    CurrentDirectory currentDirectoryOfDrive(char drive) override;

    // ------------------------------------------------------ faults on demand
    // The next open is refused this way (once; the file is not opened).
    std::optional<OpenFault> openFault;
    // The read with this number (counted from 0 over every read) fails this way.
    std::size_t failAtRead = SIZE_MAX;
    TransferFault readFault = TransferRefused{};
    // The next close fails this way (once); the file is closed on disk all the same.
    std::optional<TransferFault> closeFault;
    // Every opened file reports itself a character device.
    bool characterDevices = false;
    // The switch to raw transfer is refused.
    bool refuseRawTransfer = false;
    // The current directory cannot be told: there is none, or it was removed.
    bool currentDirectoryUnknown = false;
    bool currentDirectoryRemoved = false;
    // Standard input is this file on disk; without one it cannot be opened.
    std::optional<std::string> standardInputFile;

    // ------------------------------------------------------------- records
    std::vector<std::string> openedPaths;  // every path asked for, refused or not
    std::size_t reads = 0;
    std::size_t smallestReadBytes = SIZE_MAX;  // of the buffers asked for
    std::size_t largestReadBytes = 0;
    std::size_t closes = 0;
    std::size_t rawTransfers = 0;
    int openHandles = 0;

private:
    Files& disk() { return *disk_; }

    std::unique_ptr<Files> disk_ = makeDiskFiles();
};

}  // namespace tallyvox::platform::sim
