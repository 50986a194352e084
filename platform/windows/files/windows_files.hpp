// Files opened read-only through CreateFileW, with every sharing mode, so that
// a board writing the file at the same time is not locked out; never created,
// never written. Names are code page 437 text, turned to UTF-16; a reserved
// device name reaches the device. A console switched to raw transfer gets its
// mode back when it is closed.
#pragma once

#include <map>
#include <memory>

#include "platform/platform.hpp"

namespace tallyvox::platform::windows {

class WindowsFiles : public Files {
public:
    WindowsFiles();
    // Closes whatever is still open, giving any console its mode back.
    ~WindowsFiles() override;
    WindowsFiles(const WindowsFiles&) = delete;
    WindowsFiles& operator=(const WindowsFiles&) = delete;

    OpenResult openForReading(const std::string& path) override;
    OpenResult openStandardInput() override;
    ReadResult read(FileHandle handle, std::span<std::uint8_t> buffer) override;
    bool isCharacterDevice(FileHandle handle) override;
    bool readsMayWait(FileHandle handle) override;
    bool setRawTransfer(FileHandle handle) override;
    CloseResult close(FileHandle handle) override;
    CurrentDirectory currentDirectory() override;
    // The drive's own current directory, as the system keeps one for every drive.
    CurrentDirectory currentDirectoryOfDrive(char drive) override;

    struct OpenFile;

private:
    OpenResult enter(void* systemHandle, bool ownsHandle);
    OpenFile* find(FileHandle handle);

    std::map<FileHandle, std::unique_ptr<OpenFile>> open_;
    FileHandle nextHandle_ = 5;  // past the numbers DOS gave its standard devices
};

}  // namespace tallyvox::platform::windows
