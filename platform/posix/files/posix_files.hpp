#pragma once

#include <termios.h>

#include <map>
#include <memory>

#include "platform/platform.hpp"

namespace tallyvox::platform::posix {

// Who is told of a terminal whose settings the files change, before they
// change, and again when they are given back: the signal path, so that a
// signal gives them back too. Either may be null.
struct TerminalModesWatch {
    void (*changing)(int fd, const termios& found) = nullptr;
    void (*restored)(int fd) = nullptr;
};

// Files opened read-only through the operating system; never created, never
// written. A name not found as typed is matched without regard to case, and a
// name of code page 437 text is looked for under its UTF-8 spelling too. A
// regular file is read from the system in large pieces and handed out in the
// blocks asked for; a terminal switched to raw transfer gets its settings back
// when it is closed.
class PosixFiles : public Files {
public:
    // Where a regular file's pieces are read from the system. On threads of
    // their own (ReadAheadThread), the next pieces are read while the caller
    // works on the blocks of the one before; the caller sees the same bytes in the same blocks, the
    // end and a failed read where it meets them, as when all is read on its own
    // thread. A file that fits in one piece needs no thread. Pipes, terminals
    // and devices are always read on the caller's thread, a block at a time:
    // what is read from them is gone for others.
    enum class ReadAhead { OnTheCallersThread, OnAThreadOfItsOwn };

    // What a terminal read as a file does with its signal keys (Ctrl-C, Ctrl-\\,
    // Ctrl-Z): passes them on as bytes, as the form reads them, or keeps them
    // as signals, so that a report reading a terminal can be ended from it.
    enum class SignalKeys { AsBytes, AsSignals };

    explicit PosixFiles(TerminalModesWatch watch = {}, ReadAhead readAhead = ReadAhead::OnTheCallersThread,
                        SignalKeys signalKeys = SignalKeys::AsBytes);
    // Closes whatever is still open, restoring any terminal's settings; a
    // thread reading ahead is stopped first.
    ~PosixFiles() override;
    PosixFiles(const PosixFiles&) = delete;
    PosixFiles& operator=(const PosixFiles&) = delete;

    OpenResult openForReading(const std::string& path) override;
    OpenResult openStandardInput() override;
    ReadResult read(FileHandle handle, std::span<std::uint8_t> buffer) override;
    // A regular file's bytes are lent out of the piece they were read into;
    // a pipe's, a terminal's and a device's are read into room.
    LendResult lendNextBytes(FileHandle handle, std::span<std::uint8_t> room) override;
    bool isCharacterDevice(FileHandle handle) override;
    bool readsMayWait(FileHandle handle) override;
    bool setRawTransfer(FileHandle handle) override;
    CloseResult close(FileHandle handle) override;
    CurrentDirectory currentDirectory() override;

    struct OpenFile;

private:
    // The path as it stands, or matched without regard to case.
    OpenResult openExisting(const std::string& path);
    // Takes an open descriptor into the table; a directory is refused and closed.
    OpenResult enter(int fd);
    // The table's entry of the handle, or nullptr.
    OpenFile* openFileOf(FileHandle handle);

    TerminalModesWatch watch_;
    ReadAhead readAhead_;
    SignalKeys signalKeys_;
    std::map<FileHandle, std::unique_ptr<OpenFile>> open_;
    struct LastRead {
        FileHandle handle = -1;
        OpenFile* file = nullptr;  // nullptr: not one of the table's
    } lastRead_;
};

}  // namespace tallyvox::platform::posix
