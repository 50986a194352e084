// The report reads a Unix text file as the lines it holds. The answer file's
// own rule ends a line only at a carriage return, and drops a line feed, so a
// file whose lines end in line feeds alone would be one line. Standing between
// the channel and the files, this layer looks at the first line end of each
// file's data: when it is a line feed with no carriage return before it, every
// line feed of that file is handed on as a carriage return (one byte for one,
// in place), the line end the answer file's rule knows; when it is a carriage
// return, the bytes pass unchanged. The form does not use it: there the
// answer file's rule holds for every file.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "platform/platform.hpp"

namespace tallyvox::run {

class UnixLineEnds : public platform::Files {
public:
    explicit UnixLineEnds(platform::Files& files) : files_(files) {}

    platform::OpenResult openForReading(const std::string& path) override;
    platform::OpenResult openStandardInput() override;
    platform::ReadResult read(platform::FileHandle handle, std::span<std::uint8_t> buffer) override;
    // Only bytes that pass unchanged are lent where they lie: until the first
    // line end has told, and in a file of line feeds, they are read into room.
    platform::LendResult lendNextBytes(platform::FileHandle handle, std::span<std::uint8_t> room) override;
    bool isCharacterDevice(platform::FileHandle handle) override { return files_.isCharacterDevice(handle); }
    bool readsMayWait(platform::FileHandle handle) override { return files_.readsMayWait(handle); }
    bool setRawTransfer(platform::FileHandle handle) override { return files_.setRawTransfer(handle); }
    platform::CloseResult close(platform::FileHandle handle) override;
    platform::CurrentDirectory currentDirectory() override { return files_.currentDirectory(); }

private:
    enum class LineEnds { NotYetSeen, CarriageReturn, LineFeed };

    platform::OpenResult noteOpened(platform::OpenResult opened);

    platform::Files& files_;
    std::map<platform::FileHandle, LineEnds> lineEnds_;  // of every open file
};

}  // namespace tallyvox::run
