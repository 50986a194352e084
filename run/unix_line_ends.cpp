/*
 * Keeps one record per open handle, which both opens start through noteOpened and close drops. The
 * first read that meets a line end settles it, and later reads and lendNextBytes follow it.
 */
#include "run/unix_line_ends.hpp"

#include <algorithm>
#include <variant>

namespace tallyvox::run {
namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kLineFeed = 10;

}  // namespace

// A failed open passes through and leaves no record.
platform::OpenResult UnixLineEnds::noteOpened(platform::OpenResult opened) {
    if (const auto* handle = std::get_if<platform::FileHandle>(&opened)) lineEnds_[*handle] = LineEnds::NotYetSeen;
    return opened;
}

platform::OpenResult UnixLineEnds::openForReading(const std::string& path) {
    return noteOpened(files_.openForReading(path));
}

platform::OpenResult UnixLineEnds::openStandardInput() { return noteOpened(files_.openStandardInput()); }

platform::ReadResult UnixLineEnds::read(platform::FileHandle handle, std::span<std::uint8_t> buffer) {
    const platform::ReadResult result = files_.read(handle, buffer);
    const auto* delivered = std::get_if<std::size_t>(&result);
    if (delivered == nullptr) return result;
    const std::span<std::uint8_t> bytes = buffer.first(*delivered);
    LineEnds& lineEnds = lineEnds_[handle];
    auto from = bytes.begin();
    if (lineEnds == LineEnds::NotYetSeen) {
        from = std::find_if(bytes.begin(), bytes.end(),
                            [](std::uint8_t byte) { return byte == kCarriageReturn || byte == kLineFeed; });
        // No line end yet: the record stays NotYetSeen, so the next read searches again.
        if (from == bytes.end()) return result;
        // The first line end decides for good: "A\r\nB" passes unchanged, while "A\nB\r\n" becomes
        // "A\rB\r\r".
        lineEnds = *from == kLineFeed ? LineEnds::LineFeed : LineEnds::CarriageReturn;
    }
    if (lineEnds != LineEnds::LineFeed) return result;
    // Written without a branch, so that the compiler does it many bytes at a time.
    for (auto at = from; at != bytes.end(); ++at) *at = *at == kLineFeed ? kCarriageReturn : *at;
    return result;
}

platform::LendResult UnixLineEnds::lendNextBytes(platform::FileHandle handle, std::span<std::uint8_t> room) {
    const auto found = lineEnds_.find(handle);
    // The qualified call runs the base class's version on this object; files_ would lend bytes
    // with their line feeds unconverted.
    if (found == lineEnds_.end() || found->second != LineEnds::CarriageReturn) return Files::lendNextBytes(handle, room);
    return files_.lendNextBytes(handle, room);
}

platform::CloseResult UnixLineEnds::close(platform::FileHandle handle) {
    // Erased before closing, so the record is gone even when the close fails.
    lineEnds_.erase(handle);
    return files_.close(handle);
}

}  // namespace tallyvox::run
