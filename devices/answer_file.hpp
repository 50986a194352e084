// One open channel of the answer file channel, and the taking of one character
// from it: the block buffer, the end mark, putting back.
#pragma once

#include <array>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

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

// One open channel: what it reads, its window of bytes and the marks of
// their stops. Whether the items are passed over is said once, by
// passOverItems(): from then on the window's marks are those of the pass
// stops, and nextLineStop finds the line stops in the bytes, so that no
// reader asks which way it is.
class AnswerFile {
public:
    AnswerFile(std::uint8_t number, ChannelKind kind, platform::FileHandle handle)
        : number_(number), kind_(kind), handle_(handle) {}

    std::uint8_t number() const { return number_; }
    ChannelKind kind() const { return kind_; }
    bool readsKeyboard() const { return kind_ == ChannelKind::Keyboard; }
    platform::FileHandle handle() const { return handle_; }
    bool isDevice() const { return isDevice_; }
    // A character device reached by its name: read a byte at a time, its end mark is data.
    void becomeDevice() {
        isDevice_ = true;
        blockBytes_ = kDeviceBlockBytes;
    }
    // A disk file's blocks from now on large (see kLargeBlockBytes); a device's stay.
    void readInLargeBlocks() {
        if (!readsKeyboard() && !isDevice_) blockBytes_ = kLargeBlockBytes;
    }
    std::size_t blockBytes() const { return blockBytes_; }

    // Cleared for good the first time the end of the data is met (the bytes the
    // window holds then are still handed out).
    bool hasData() const { return hasData_; }
    void endData() { hasData_ = false; }

    // The window: bytes [0, fill()) hold data, position() is the next to hand out.
    const std::uint8_t* window() const { return window_.data() + kGuardBytes; }
    std::size_t fill() const { return fill_; }
    std::size_t position() const { return position_; }
    bool holdsUnreadBytes() const { return position_ != fill_; }
    // Pre: position <= fill().
    void moveTo(std::size_t position) { position_ = std::uint32_t(position); }

    // Whether the bytes from the read position on and one more block fit in the window.
    bool hasRoomForNextBlock() const { return fill_ - position_ + std::size_t{blockBytes_} <= kWindowBytes; }
    // Where the next block goes: after the bytes the window holds, once the
    // window has started over (the bytes from the read position on moved to
    // its start, and the read position with them) if they do not fit.
    // Pre: hasRoomForNextBlock().
    std::span<std::uint8_t> roomForNextBlock();
    // The next `delivered` bytes after the fill hold data now.
    void takeBlock(std::size_t delivered);

    // From now on the items are passed over (item_passing.hpp) up to those
    // that may hold the watched byte; a disk file's alone.
    void passOverItems(std::uint8_t watched);
    bool passesOverItems() const { return passes_; }
    // The pass stops of the window's chunks (line_stops.hpp), one word each.
    // Pre: passesOverItems().
    const std::uint64_t* passStops() const { return marks_.data(); }
    // The first line stop at or after from and below limit, or limit.
    std::size_t nextLineStop(std::size_t from, std::size_t limit) const {
        if (passes_) [[unlikely]]
            return from + platform::bytes::findFirstOfInRoom(LineStops{}, window() + from, limit - from,
                                                             kWindowBytes - from);
        return nextMarked(marks_, from, limit);
    }

    // A keystroke put back, or kEnd.
    int takeHeldKey() { return std::exchange(heldKey_, kEnd); }
    void holdKey(int key) { heldKey_ = key; }
    // An item read by the rarer rules, handed out from here.
    std::string& itemText() { return itemText_; }
    // Called before a read that may wait (a pipe, a device, the keyboard), so
    // that what was written is seen meanwhile; none for a disk file.
    void showBeforeWaitingBy(const std::function<void()>* show) { showBeforeWaiting_ = show; }
    void showBeforeWaiting() const {
        if (showBeforeWaiting_ != nullptr) (*showBeforeWaiting_)();
    }
    bool showsBeforeWaiting() const { return showBeforeWaiting_ != nullptr; }

private:
    void markWindow(std::size_t from, std::size_t to);
    std::uint8_t* windowToFill() { return window_.data() + kGuardBytes; }

    // A chunk before the window, never written: the byte before the first may
    // be read, and it is no carriage return.
    static constexpr std::size_t kGuardBytes = kMarkChunkBytes;

    std::uint8_t number_;
    ChannelKind kind_;
    platform::FileHandle handle_;
    bool isDevice_ = false;
    bool hasData_ = true;
    bool passes_ = false;
    std::uint8_t watched_ = 0;
    std::uint16_t blockBytes_ = kDiskBlockBytes;
    std::uint32_t fill_ = 0;
    std::uint32_t position_ = 0;
    int heldKey_ = kEnd;
    std::string itemText_;
    const std::function<void()>* showBeforeWaiting_ = nullptr;
    std::array<std::uint8_t, kGuardBytes + kWindowBytes> window_{};
    // Marked when their block is read: the bytes of the window that can end or
    // change an unquoted item (the line stops), or while the items are passed
    // over, the pass stops of the watched byte; and a last word never marked,
    // so the marks after any byte can be read at once.
    std::array<std::uint64_t, kWindowBytes / kMarkChunkBytes + 1> marks_{};
};


// Taking one character from a channel: a byte, or kEnd.
class CharacterReader {
public:
    CharacterReader(AnswerFile& file, platform::Files& files, platform::Keyboard& keyboard)
        : file_(file), files_(files), keyboard_(keyboard) {}

    int take() {
        if (file_.readsKeyboard()) return takeKey();
        // The bytes the window holds are taken even after the end of the data
        // was met: passing over items may meet it before the reader has taken
        // the last item.
        if (!file_.holdsUnreadBytes() && (!file_.hasData() || !readNextBlock())) return kEnd;
        const std::size_t at = file_.position();
        const std::uint8_t byte = file_.window()[at];
        if (byte == kEndMark && !file_.isDevice()) {
            file_.endData();  // the mark stays: every later take meets it again
            return kEnd;
        }
        file_.moveTo(at + 1);
        return byte;
    }

    // Pre: byte is the character just taken (not kEnd).
    void putBack(int byte) {
        if (file_.readsKeyboard())
            file_.holdKey(byte);
        else
            file_.moveTo(file_.position() - 1);
    }

    // The bytes from the read position up to the first of the stops (or the end
    // of what the window holds), handed out at once. Takes nothing from the platform.
    template <class Stops>
    std::span<const std::uint8_t> takeRunBefore(Stops stops) {
        const std::uint8_t* begin = file_.window() + file_.position();
        const std::size_t length = platform::bytes::findFirstOf(stops, begin, file_.fill() - file_.position());
        file_.moveTo(file_.position() + length);
        return {begin, length};
    }

    // The same for the bytes that matter to an unquoted item.
    std::span<const std::uint8_t> takeLineRun() {
        const std::size_t from = file_.position();
        const std::size_t stop = file_.nextLineStop(from, file_.fill());
        file_.moveTo(stop);
        return {file_.window() + from, stop - from};
    }
    bool readsKeyboard() const { return file_.readsKeyboard(); }
    AnswerFile& file() { return file_; }

    bool hasRoomForNextBlock() const { return file_.hasRoomForNextBlock(); }
    // Reads the next block into the window after the bytes it holds; false when
    // the platform delivers nothing (the end). The bytes from the read position on
    // stay; when the window starts over they move to its start, and so does the
    // read position. Pre: hasRoomForNextBlock().
    bool readNextBlock();

private:
    int takeKey();

    AnswerFile& file_;
    platform::Files& files_;
    platform::Keyboard& keyboard_;
};

// A refused read or close: 57 "Device I/O error" on a character device, else
// 70 "Permission denied" for a sharing or lock violation and 75 "Path/File
// access error" for any other reason.
[[noreturn]] void raiseTransferRefusal(const AnswerFile& file, platform::TransferRefusal reason);

}  // namespace tallyvox::devices
