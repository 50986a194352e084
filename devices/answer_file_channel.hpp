// The answer file channel: numbered channels that read one text file, or the
// keyboard, front to back, item by item. Every failure throws FatalError.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

#include "devices/answer_file.hpp"
#include "devices/item_passing.hpp"
#include "devices/item_reader.hpp"
#include "devices/window_pass.hpp"
#include "failures/call_site.hpp"
#include "platform/platform.hpp"

namespace tallyvox::devices {

inline constexpr int kFirstChannelNumber = 1;
inline constexpr int kLastChannelNumber = 255;

class AnswerFileChannel {
public:
    AnswerFileChannel(platform::Files& files, platform::Keyboard& keyboard) : files_(files), keyboard_(keyboard) {}
    // Closes what is still open, without a word: the run has ended already.
    ~AnswerFileChannel();
    AnswerFileChannel(const AnswerFileChannel&) = delete;
    AnswerFileChannel& operator=(const AnswerFileChannel&) = delete;

    // What shows the screen and hands buffered output on before a read that
    // may wait; set once, before the first open.
    void showBeforeWaitingBy(std::function<void()> show) { showBeforeWaiting_ = std::move(show); }

    // Opens a file, or a device word, for reading as the given number (1 to 255).
    void openAnswerFile(std::string_view name, int number, std::source_location site = std::source_location::current());
    // Opens a path as the file system names it (no name completion, no device
    // words), for a name given on the command line. Refusals as for the form's name.
    void openGivenPath(const std::string& path, int number, std::source_location site = std::source_location::current());
    // Standard input as the channel's file. A terminal is read as it stands, not
    // switched to raw transfer: the line editing of the shell's terminal stays.
    void openStandardInput(int number, std::source_location site = std::source_location::current());
    // -1 when no further character can be read, 0 when one can. Consumes nothing.
    std::int16_t atEnd(int number, std::source_location site = std::source_location::current()) {
        if (const AnswerFile* channel = bufferedFile(number))
            if (channel->isDevice() || channel->window()[channel->position()] != kEndMark) return 0;
        return atEndOfChannel(number, site);
    }
    // The next item, consumed with its terminator, as a view that stays valid
    // until the next call on this channel: most items are shown where they lie in
    // the channel's window, the others from a text the channel keeps.
    [[gnu::always_inline]] std::string_view readItemView(int number,
                                                         std::source_location site = std::source_location::current()) {
        if (AnswerFile* channel = bufferedFile(number); channel != nullptr && !channel->isDevice()) {
            CharacterReader reader(*channel, files_, keyboard_);
            std::string_view item;
            try {
                if (takeItemInPlace(reader, item)) return item;
            } catch (failures::FatalError& error) {
                error.markCallSite(site);
                throw;
            }
        }
        return readItemOfChannel(number, site);
    }
    // The next item as readItemView gives it, where it lies whole in the
    // window and needs no read to tell: true then, with the item consumed.
    // Else false, with nothing consumed, for readItemView. Reads nothing, so
    // it cannot fail, and what the last view showed stays where it was.
    [[gnu::always_inline]] bool readItemViewInWindow(int number, std::string_view& item) {
        AnswerFile* channel = bufferedFile(number);
        if (channel == nullptr || channel->isDevice()) return false;
        CharacterReader reader(*channel, files_, keyboard_);
        return takeItemInWindow(reader, item);
    }
    // From now on the items of the open number may be passed over unread up to
    // those whose values may begin with the prefix (see passOverItemsAhead). Only a disk file's items are passed
    // over; a device's and the keyboard's are read one by one.
    // Pre: the prefix is not empty, and its first byte is no blank, tab or quote.
    void passOverItems(int number, std::string_view prefix,
                       std::source_location site = std::source_location::current());
    // Passes over the items ahead whose values cannot begin with the prefix
    // given to passOverItems, as reading them one by one would, and stops at
    // the start of the first that may, or that only the item reader can tell.
    // Nothing is passed before passOverItems, nor on a device or the keyboard.
    void passOverItemsAhead(int number, std::source_location site = std::source_location::current()) {
        if (number < kFirstChannelNumber || number > kLastChannelNumber) return;
        AnswerFile* channel = channels_[std::size_t(number)].get();
        // Once the end was met, nothing is passed: the last bytes are for the reader.
        if (channel == nullptr || !channel->passesOverItems() || !channel->hasData()) return;
        // Almost always the pass stops in the window's bytes: done here, with
        // no call. Else the whole pass, which begins with the same one again.
        const WindowPass pass =
            passOverWindow(channel->passStops(), channel->window(), channel->position(), channel->reach());
        if (pass.stopped) [[likely]] {
            channel->moveTo(pass.position);
            return;
        }
        passOver(*channel, site);
    }
    // The same pass over the window alone, counting the items passed over, for
    // a reader that notes each of them (item_passing.hpp). Reads no block, so
    // it cannot fail. Nothing is passed before passOverItems, nor on a device
    // or the keyboard.
    std::uint64_t passOverItemsOfWindow(int number) {
        if (number < kFirstChannelNumber || number > kLastChannelNumber) return 0;
        AnswerFile* channel = channels_[std::size_t(number)].get();
        if (channel == nullptr || !channel->passesOverItems()) return 0;
        CharacterReader reader(*channel, files_, keyboard_);
        return devices::passOverItemsOfWindow(reader);
    }
    // From now on a disk file of the open number is read in large blocks, not
    // in blocks of 512 bytes: fewer calls of the platform, the same items. For
    // a run that shows nothing while it reads, so that nothing can tell when a
    // block was read; a device's and the keyboard's reads stay as they are.
    void readInLargeBlocks(int number, std::source_location site = std::source_location::current());
    // A number that is not open is passed over.
    void closeFile(int number, std::source_location site = std::source_location::current());
    void closeAllFiles(std::source_location site = std::source_location::current());

private:
    // The open file with bytes in its window after the read position, or nullptr:
    // the case that the scan meets almost always, handled without a call.
    // The keyboard never fills the window, and the bytes after the read
    // position are handed out whether or not the end of the data was met: the
    // read position alone tells.
    AnswerFile* bufferedFile(int number) const {
        if (number < kFirstChannelNumber || number > kLastChannelNumber) return nullptr;
        AnswerFile* channel = channels_[std::size_t(number)].get();
        if (channel == nullptr || !channel->holdsUnreadBytes()) return nullptr;
        return channel;
    }
    // The bodies of openAnswerFile and closeFile, which leave the marking of a failure to them.
    void openAnswerFileHere(std::string_view name, int number);
    void closeFileHere(int number);
    // The rare paths of atEnd and readItemView; they mark a failure with the caller's site.
    std::int16_t atEndOfChannel(int number, std::source_location site);
    std::string_view readItemOfChannel(int number, std::source_location site);
    AnswerFile& openChannel(int number);
    void passOver(AnswerFile& channel, std::source_location site);
    void openDeviceWord(std::string_view name, int number);
    void openPath(const std::string& path, int number);
    // A file the platform opened (or the refusal), entered as the number; a
    // character device is switched to raw transfer when rawDevices holds.
    void enterOpened(const platform::OpenResult& result, int number, bool rawDevices);
    // The channel's memory, entered in the table; 7 "Out of memory" when it
    // cannot be had.
    AnswerFile& enterChannel(int number, ChannelKind kind, platform::FileHandle handle);

    platform::Files& files_;
    platform::Keyboard& keyboard_;
    std::function<void()> showBeforeWaiting_;
    std::array<std::unique_ptr<AnswerFile>, kLastChannelNumber + 1> channels_;  // [0] stays empty
};

}  // namespace tallyvox::devices
