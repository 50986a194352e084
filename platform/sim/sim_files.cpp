/*
 * Passes file calls on to the real disk, counting them and answering with an injected fault where
 * a test has set one. Open and close faults are used up by the call that meets them, while the
 * other settings hold until the test changes them. The count of open handles follows what the disk
 * reports, so a test can check that every file opened was closed.
 */
#include "platform/sim/sim_files.hpp"

#include <algorithm>
#include <utility>

namespace tallyvox::platform::sim {
namespace {

template <typename Result>
Result asResult(const SimFiles::TransferFault& fault) {
    // Each alternative of the fault converts to the wider result type, so one helper serves both
    // reads and closes.
    return std::visit([](const auto& value) -> Result { return value; }, fault);
}

}  // namespace

OpenResult SimFiles::openForReading(const std::string& path) {
    openedPaths.push_back(path);
    if (openFault) {
        // The exchange clears the fault as it is taken, so a retry of the open reaches the disk.
        const OpenFault fault = *std::exchange(openFault, std::nullopt);
        return std::visit([](const auto& value) -> OpenResult { return value; }, fault);
    }
    OpenResult result = disk().openForReading(path);
    if (std::holds_alternative<FileHandle>(result)) ++openHandles;
    return result;
}

OpenResult SimFiles::openStandardInput() {
    if (!standardInputFile) return OpenRefused{OpenRefusal::Other};
    OpenResult result = disk().openForReading(*standardInputFile);
    if (std::holds_alternative<FileHandle>(result)) ++openHandles;
    return result;
}

ReadResult SimFiles::read(FileHandle handle, std::span<std::uint8_t> buffer) {
    // The number is taken before the fault check, so a failed read counts too and the next one
    // gets a new number.
    const std::size_t number = reads++;
    smallestReadBytes = std::min(smallestReadBytes, buffer.size());
    largestReadBytes = std::max(largestReadBytes, buffer.size());
    if (number == failAtRead) return asResult<ReadResult>(readFault);
    return disk().read(handle, buffer);
}

bool SimFiles::isCharacterDevice(FileHandle handle) { return characterDevices || disk().isCharacterDevice(handle); }

bool SimFiles::setRawTransfer(FileHandle handle) {
    ++rawTransfers;
    if (refuseRawTransfer) return false;
    return disk().setRawTransfer(handle);
}

CloseResult SimFiles::close(FileHandle handle) {
    ++closes;
    // The disk closes first, so an injected fault leaves no real handle open and the count still
    // falls.
    CloseResult result = disk().close(handle);
    if (std::holds_alternative<std::monostate>(result)) --openHandles;
    if (closeFault) return asResult<CloseResult>(*std::exchange(closeFault, std::nullopt));
    return result;
}

CurrentDirectory SimFiles::currentDirectory() {
    if (currentDirectoryUnknown) return DirectoryUnknown::NoSuchDrive;
    if (currentDirectoryRemoved) return DirectoryUnknown::Removed;
    return disk().currentDirectory();
}

CurrentDirectory SimFiles::currentDirectoryOfDrive(char drive) {
    if (currentDirectoryUnknown) return DirectoryUnknown::NoSuchDrive;
    if (currentDirectoryRemoved) return DirectoryUnknown::Removed;
    return disk().currentDirectoryOfDrive(drive);
}

}  // namespace tallyvox::platform::sim
