#pragma once

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// Files opened read-only through the operating system; never created, never written.
class PosixFiles : public Files {
public:
    OpenResult openForReading(const std::string& path) override;
    ReadResult read(FileHandle handle, std::span<std::uint8_t> buffer) override;
    bool isCharacterDevice(FileHandle handle) override;
    bool setRawTransfer(FileHandle handle) override;
    CloseResult close(FileHandle handle) override;
    std::optional<std::string> currentDirectory() override;
};

}  // namespace tallyvox::platform::posix
