// One open channel of the answer file channel, and the taking of one character
// from it: the block buffer, the end mark, putting back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/byte_search.hpp"
#include "platform/platform.hpp"

namespace tallyvox::devices {

inline constexpr std::size_t kDiskBlockBytes = 512;
inline constexpr std::size_t kDeviceBlockBytes = 1;
inline constexpr std::uint8_t kEndMark = 26;  // Ctrl-Z ends the data of a disk file
inline constexpr int kEnd = -1;               // what taking a character gives at the end of the data

enum class ChannelKind {
    PlatformFile,  // a disk file, or a character device reached by its name
    Keyboard,      // the device word KYBD:
};

struct AnswerFile {
    std::uint8_t number = 0;
    ChannelKind kind = ChannelKind::PlatformFile;
    platform::FileHandle handle = -1;
    bool isDevice = false;
    bool hasData = true;  // cleared for good the first time the end of the data is met
    std::uint16_t blockBytes = kDiskBlockBytes;
    std::uint16_t fill = 0;      // bytes of the block that hold data
    std::uint16_t position = 0;  // next byte of the block to hand out
    int heldKey = kEnd;          // a keystroke put back
    std::array<std::uint8_t, kDiskBlockBytes> block{};
    // The bytes of the block that can end or change an unquoted item (carriage
    // return, comma, line feed, 0, 26), marked once when the block is read.
    std::array<std::uint64_t, kDiskBlockBytes / 64> lineStops{};
};

inline constexpr std::uint8_t kTabByte = 9;
inline constexpr std::uint8_t kLineFeedByte = 10;
inline constexpr std::uint8_t kCarriageReturnByte = 13;
inline constexpr std::uint8_t kBlankByte = 32;
inline constexpr std::uint8_t kQuoteByte = '"';
inline constexpr std::uint8_t kCommaByte = ',';

// Taking one character from a channel: a byte, or kEnd.
class CharacterReader {
public:
    CharacterReader(AnswerFile& file, platform::Files& files, platform::Keyboard& keyboard)
        : file_(file), files_(files), keyboard_(keyboard) {}

    int take() {
        if (file_.kind == ChannelKind::Keyboard) return takeKey();
        if (!file_.hasData) return kEnd;
        if (file_.position == file_.fill && !fillBlock()) return kEnd;
        const std::uint8_t byte = file_.block[file_.position++];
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

    // The bytes from the read position up to the first of Stops (or the end of
    // what the block holds), handed out at once. Takes nothing from the platform.
    template <std::uint8_t... Stops>
    std::span<const std::uint8_t> takeRunBefore() {
        const std::uint8_t* begin = file_.block.data() + file_.position;
        const std::size_t length = findFirstOf<Stops...>(begin, std::size_t(file_.fill - file_.position));
        file_.position = static_cast<std::uint16_t>(file_.position + length);
        return {begin, length};
    }

    // The same for the bytes that matter to an unquoted item, from the marks.
    std::span<const std::uint8_t> takeLineRun() {
        const std::size_t stop = nextMarked(file_.lineStops, file_.position, file_.fill);
        const std::uint8_t* begin = file_.block.data() + file_.position;
        const std::size_t length = stop - file_.position;
        file_.position = static_cast<std::uint16_t>(stop);
        return {begin, length};
    }
    // The index in buffered() of the first byte that matters to an unquoted item,
    // or buffered().size() when there is none.
    std::size_t nextLineStop() const {
        return nextMarked(file_.lineStops, file_.position, file_.fill) - file_.position;
    }

    bool readsKeyboard() const { return file_.kind == ChannelKind::Keyboard; }

    // The bytes buffered after the read position, with nothing taken.
    std::span<const std::uint8_t> buffered() const {
        if (file_.kind == ChannelKind::Keyboard || !file_.hasData) return {};
        return {file_.block.data() + file_.position, std::size_t(file_.fill - file_.position)};
    }
    // Pre: count bytes are buffered and none of them is an end mark.
    void skipBuffered(std::size_t count) { file_.position = static_cast<std::uint16_t>(file_.position + count); }

private:
    int takeKey();
    // Reads the next block; false when the platform delivers nothing (the end).
    bool fillBlock();

    AnswerFile& file_;
    platform::Files& files_;
    platform::Keyboard& keyboard_;
};

// A refused read or close: 57 on a character device, else 70 for a sharing or
// lock violation and 75 for any other reason.
[[noreturn]] void raiseTransferRefusal(const AnswerFile& file, platform::TransferRefusal reason);

}  // namespace tallyvox::devices
