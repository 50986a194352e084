// One open channel of the answer file channel, and the taking of one character
// from it: the block buffer, the end mark, putting back.
#pragma once

#include <array>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "devices/line_stops.hpp"
#include "platform/platform.hpp"

namespace tallyvox::devices {

inline constexpr std::size_t kDiskBlockBytes = 512;
inline constexpr std::size_t kDeviceBlockBytes = 1;
inline constexpr std::size_t kLargeBlockBytes = 8 * kDiskBlockBytes;  // for a run that shows nothing while it reads
inline constexpr int kEnd = -1;               // what taking a character gives at the end of the data

enum class ChannelKind {
    PlatformFile,  // a disk file, or a character device reached by its name
    Keyboard,      // the device word KYBD:
};

// The blocks of a disk file are read one at a time, each when the reading needs
// its first byte, as the rules count them; but each is laid after the one before
// in a window of this size, so an item that runs over the end of a block still
// lies in one piece and can be handed out where it lies. When the window is
// full it starts over with the bytes not yet handed out.
inline constexpr std::size_t kWindowBytes = 32 * kDiskBlockBytes;
static_assert(kWindowBytes % kMarkChunkBytes == 0, "the window is marked in whole chunks");
static_assert(kWindowBytes >= 4 * kLargeBlockBytes, "a large block leaves room for the items around it");

struct AnswerFile {
    std::uint8_t number = 0;
    ChannelKind kind = ChannelKind::PlatformFile;
    platform::FileHandle handle = -1;
    bool isDevice = false;
    bool hasData = true;  // cleared for good the first time the end of the data is met
    std::uint16_t blockBytes = kDiskBlockBytes;
    std::uint32_t fill = 0;      // bytes of the window that hold data
    std::uint32_t position = 0;  // next byte of the window to hand out
    int heldKey = kEnd;          // a keystroke put back
    std::string itemText;        // an item read by the rarer rules, handed out from here
    // Called before a read that may wait (a pipe, a device, the keyboard), so
    // that what was written is seen meanwhile; none for a disk file.
    const std::function<void()>* showBeforeWaiting = nullptr;
    std::array<std::uint8_t, kWindowBytes> window{};
    // The bytes of the window that can end or change an unquoted item (the
    // line stops), marked when their block is read; and a last word never
    // marked, so the marks after any byte can be read at once.
    std::array<std::uint64_t, kWindowBytes / kMarkChunkBytes + 1> lineStops{};
    // While the items are passed over up to one that may hold the watched
    // byte: where passing must stop, marked with the line stops.
    bool watches = false;
    std::uint8_t watchedByte = 0;  // then lineStops is not kept
    std::array<std::uint64_t, kWindowBytes / kMarkChunkBytes + 1> passStops{};
};


// Taking one character from a channel: a byte, or kEnd.
class CharacterReader {
public:
    CharacterReader(AnswerFile& file, platform::Files& files, platform::Keyboard& keyboard)
        : file_(file), files_(files), keyboard_(keyboard) {}

    int take() {
        if (file_.kind == ChannelKind::Keyboard) return takeKey();
        if (!file_.hasData) return kEnd;
        if (file_.position == file_.fill && !readNextBlock()) return kEnd;
        const std::uint8_t byte = file_.window[file_.position++];
        if (byte == kEndMark && !file_.isDevice) {
            --file_.position;  // the mark stays: every later take meets it again
            file_.hasData = false;
            return kEnd;
        }
        return byte;
    }

    // Pre: byte is the character just taken (not kEnd).
    void putBack(int byte) {
        if (file_.kind == ChannelKind::Keyboard)
            file_.heldKey = byte;
        else
            --file_.position;
    }

    // The bytes from the read position up to the first of the stops (or the end
    // of what the window holds), handed out at once. Takes nothing from the platform.
    template <class Stops>
    std::span<const std::uint8_t> takeRunBefore(Stops stops) {
        const std::uint8_t* begin = file_.window.data() + file_.position;
        const std::size_t length = platform::bytes::findFirstOf(stops, begin, std::size_t(file_.fill - file_.position));
        file_.position += std::uint32_t(length);
        return {begin, length};
    }

    // The same for the bytes that matter to an unquoted item, from the marks
    // (or from the bytes, while items are passed over and the marks say nothing).
    std::span<const std::uint8_t> takeLineRun() {
        if (file_.watches) return takeRunBefore(LineStops{});
        const std::size_t stop = nextMarked(file_.lineStops, file_.position, file_.fill);
        const std::uint8_t* begin = file_.window.data() + file_.position;
        const std::size_t length = stop - file_.position;
        file_.position = std::uint32_t(stop);
        return {begin, length};
    }
    bool readsKeyboard() const { return file_.kind == ChannelKind::Keyboard; }
    AnswerFile& file() { return file_; }

    // Whether the bytes from the read position on and one more block fit in the window.
    bool hasRoomForNextBlock() const {
        return file_.fill - file_.position + std::size_t{file_.blockBytes} <= kWindowBytes;
    }
    // Reads the next block into the window after the bytes it holds; false when
    // the platform delivers nothing (the end). The bytes from the read position on
    // stay; when the window starts over they move to its start, and so does the
    // read position. Pre: hasRoomForNextBlock().
    bool readNextBlock();
    // Marks the window's bytes again, for the watched byte now set.
    void markWholeWindow() { markWindow(0, file_.fill); }

private:
    int takeKey();
    void startWindowOver();
    void markWindow(std::size_t from, std::size_t to);

    AnswerFile& file_;
    platform::Files& files_;
    platform::Keyboard& keyboard_;
};

// A refused read or close: 57 on a character device, else 70 for a sharing or
// lock violation and 75 for any other reason.
[[noreturn]] void raiseTransferRefusal(const AnswerFile& file, platform::TransferRefusal reason);

}  // namespace tallyvox::devices
