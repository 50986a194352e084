// One open channel of the answer file channel, and the taking of one character
// from it: the block buffer, the end mark, putting back.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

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

// In large blocks, a disk file's bytes are not copied into the window but read
// where the platform lends them (Files::lendNextBytes): the window then shows
// the lent piece itself, and only an item that runs over the end of a piece
// is put together in the window's own bytes, from the piece's tail and the next
// one's head, a block at a time until the reading is past the join. Nothing can
// tell when a large block was read: the platform is asked for bytes at the
// same points of the data as when it copies them.

// One open channel: what it reads, its window of bytes and the marks of
// their stops. Whether the items are passed over is said once, by
// passOverItems(): from then on the window's marks are those of the pass
// stops, and nextLineStop finds the line stops in the bytes, so that no
// reader asks which way it is. Nor does any reader ask whether the window
// shows its own bytes or a lent piece.
class AnswerFile {
public:
    AnswerFile(std::uint8_t number, ChannelKind kind, platform::FileHandle handle)
        : number_(number), kind_(kind), handle_(handle) {}
    // The window may show the channel's own bytes: it stays where it was made.
    AnswerFile(const AnswerFile&) = delete;
    AnswerFile& operator=(const AnswerFile&) = delete;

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
    // A disk file's blocks from now on large (see kLargeBlockBytes), and its
    // bytes read where the platform lends them; a device's stay.
    void readInLargeBlocks() {
        if (readsKeyboard() || isDevice_) return;
        blockBytes_ = kLargeBlockBytes;
        lends_ = true;
    }
    std::size_t blockBytes() const { return blockBytes_; }
    bool readsLentBytes() const { return lends_; }

    // Cleared for good the first time the end of the data is met (the bytes the
    // window holds then are still handed out).
    bool hasData() const { return hasData_; }
    void endData() { hasData_ = false; }

    // The window: bytes [0, fill()) hold data, position() is the next to hand
    // out. It may move to other bytes at a read (a lent piece, or its own).
    const std::uint8_t* window() const { return bytes_; }
    std::size_t fill() const { return fill_; }
    std::size_t position() const { return position_; }
    bool holdsUnreadBytes() const { return position_ != fill_; }
    // Pre: position <= fill().
    void moveTo(std::size_t position) { position_ = position; }
    // Where a reader that hands out items whole looks no further for one's
    // end: the end of the window, or a window's length on in a lent piece, so
    // that an item too long to be read (kItemLimitCharacters) is never handed
    // out nor passed over whole: the item reader tells it.
    std::size_t reach() const { return std::min(fill_, position_ + kWindowBytes); }
    // How many bytes from the window's start may be read by whole lanes: its
    // own bytes, or the lent piece's.
    std::size_t readableBytes() const { return readableBytes_; }

    // Whether the bytes from the read position on and one more block fit in the window.
    bool hasRoomForNextBlock() const { return fill_ - position_ + std::size_t{blockBytes_} <= kWindowBytes; }
    // Where the next block goes: after the bytes the window holds, once the
    // window has started over (the bytes from the read position on moved to
    // its start, and the read position with them) if they do not fit.
    // Pre: hasRoomForNextBlock().
    std::span<std::uint8_t> roomForNextBlock();
    // The next `delivered` bytes after the fill hold data now.
    void takeBlock(std::size_t delivered);

    // More of the piece the platform lent, for a channel that reads lent bytes:
    // the window moves onto the piece when the bytes not yet handed out all
    // lie in it, or takes its next block after them; false, when nothing of
    // the piece is left, with the bytes not yet handed out back in the window's
    // own bytes, at its start, for the platform's next bytes to follow.
    // Pre: hasRoomForNextBlock().
    bool moveOnInLentPiece();
    // The platform lent these bytes, the next of the file. Pre: the window
    // shows its own bytes (moveOnInLentPiece() gave false).
    void takeLentPiece(std::span<const std::uint8_t> piece) {
        lent_ = piece;
        lentTaken_ = 0;
    }

    // From now on the items are passed over (item_passing.hpp) up to those
    // that may hold the watched byte; a disk file's alone.
    void passOverItems(std::uint8_t watched);
    bool passesOverItems() const { return passes_; }
    // The pass stops of the window's chunks (line_stops.hpp), one word each.
    // Pre: passesOverItems().
    const std::uint64_t* passStops() const { return marks_; }
    // The first line stop at or after from and below limit, or limit.
    std::size_t nextLineStop(std::size_t from, std::size_t limit) const {
        if (passes_) [[unlikely]]
            return from + platform::bytes::findFirstOfInRoom(LineStops{}, window() + from, limit - from,
                                                             readableBytes() - from);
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
    bool showsLentPiece() const { return bytes_ != window_.data() + kGuardBytes; }
    // The window moves onto the lent piece, its read position to the given index of it.
    void showLentPiece(std::size_t position);
    // The bytes of the lent piece not yet handed out move to the window's own bytes.
    void leaveLentPiece();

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
    bool lends_ = false;
    std::uint16_t blockBytes_ = kDiskBlockBytes;
    std::size_t fill_ = 0;
    std::size_t position_ = 0;
    int heldKey_ = kEnd;
    std::string itemText_;
    const std::function<void()>* showBeforeWaiting_ = nullptr;
    std::array<std::uint8_t, kGuardBytes + kWindowBytes> window_{};
    // Marked when their block is read: the bytes of the window that can end or
    // change an unquoted item (the line stops), or while the items are passed
    // over, the pass stops of the watched byte; and a last word never marked,
    // so the marks after any byte can be read at once.
    std::array<std::uint64_t, kWindowBytes / kMarkChunkBytes + 1> windowMarks_{};
    // The piece the platform lent last, and how much of it the window's own
    // bytes took; its marks, as those of the window, with the last word clear.
    std::span<const std::uint8_t> lent_;
    std::size_t lentTaken_ = 0;
    std::vector<std::uint64_t> lentMarks_;
    // What the window shows: its own bytes and marks, or the lent piece's;
    // and how many of its bytes may be read, whether they hold data or not.
    const std::uint8_t* bytes_ = window_.data() + kGuardBytes;
    std::uint64_t* marks_ = windowMarks_.data();
    std::size_t readableBytes_ = kWindowBytes;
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
    // read position; when it moves to other bytes (AnswerFile::moveOnInLentPiece)
    // they are there too, at a read position of their own. Pre: hasRoomForNextBlock().
    bool readNextBlock();

private:
    int takeKey();
    bool readNextLentBytes();

    AnswerFile& file_;
    platform::Files& files_;
    platform::Keyboard& keyboard_;
};

// A refused read or close: 57 "Device I/O error" on a character device, else
// 70 "Permission denied" for a sharing or lock violation and 75 "Path/File
// access error" for any other reason.
[[noreturn]] void raiseTransferRefusal(const AnswerFile& file, platform::TransferRefusal reason);

}  // namespace tallyvox::devices
