#pragma once

#include <map>
#include <memory>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// Files opened read-only through the operating system; never created, never
// written. A name not found as typed is matched without regard to case. A
// regular file is read from the system in large pieces and handed out in the
// blocks asked for; a terminal switched to raw transfer gets its settings back
// when it is closed.
class PosixFiles : public Files {
public:
    PosixFiles();
    // Closes whatever is still open, restoring any terminal's settings.
    ~PosixFiles() override;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;

    OpenResult openForReading(const std::string& path) override;
    ReadResult read(FileHandle handle, std::span<std::uint8_t> buffer) override;
    bool isCharacterDevice(FileHandle handle) override;
    bool readsMayWait(FileHandle handle) override;
    bool setRawTransfer(FileHandle handle) override;
    CloseResult close(FileHandle handle) override;
    std::optional<std::string> currentDirectory() override;

    struct OpenFile;

private:
    std::map<FileHandle, std::unique_ptr<OpenFile>> open_;
};

}  // namespace tallyvox::platform::posix
