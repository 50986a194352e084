/*
 * Opens numbered channels onto disk files, devices, standard input or the keyboard, asks whether
 * they have more to read, reads items from them and closes them. A channel lives in the table
 * channels_ under its number from its opening until its close, and an empty slot there means the
 * number is free. The three ways to open a file meet in enterOpened, which turns the platform's
 * answer into a table entry or a FatalError. Reading goes through a CharacterReader made afresh
 * for the call, since the read position and the buffered bytes are kept in the AnswerFile. The
 * public calls run their bodies inside atCallSite, so that a failure carries the caller's place.
 */
#include "devices/answer_file_channel.hpp"

#include <new>
#include <variant>

#include "devices/device_words.hpp"
#include "failures/fatal_error.hpp"
#include "devices/file_name.hpp"
#include "devices/hardware_fault_table.hpp"
#include "devices/item_passing.hpp"
#include "devices/item_reader.hpp"

namespace tallyvox::devices {
namespace {

using platform::OpenRefusal;

struct OpenRefusalRow {
    OpenRefusal reason;
    failures::MessageId number;
};

// A refused open, by the platform's reason. A lack of free handles is 67 "Too
// many files": the file may well be there, and "File not found" would send the
// operator looking for it. A name the file system cannot take is a bad name.
constexpr std::array kOpenRefusals = {
    OpenRefusalRow{OpenRefusal::PathNotFound, failures::message::kPathNotFound},
    OpenRefusalRow{OpenRefusal::FileNotFound, failures::message::kFileNotFound},
    OpenRefusalRow{OpenRefusal::AccessDenied, failures::message::kPathFileAccessError},
    OpenRefusalRow{OpenRefusal::SharingViolation, failures::message::kPermissionDenied},
    OpenRefusalRow{OpenRefusal::LockViolation, failures::message::kPermissionDenied},
    OpenRefusalRow{OpenRefusal::NoFreeHandle, failures::message::kTooManyFiles},
    OpenRefusalRow{OpenRefusal::BadName, failures::message::kBadFileName},
    OpenRefusalRow{OpenRefusal::Other, failures::message::kFileNotFound},
};

// The first row with the reason decides: NoFreeHandle gives kTooManyFiles. A reason without a row
// is told as Other is, so a value added to OpenRefusal still gets a number.
failures::MessageId numberForRefusal(OpenRefusal reason) {
    for (const auto& row : kOpenRefusals)
        if (row.reason == reason) return row.number;
    return failures::message::kFileNotFound;
}

// Must hold before channels_ is indexed, as the array does not check: 1 and 255 pass, 0 and 256 do
// not.
bool isChannelNumber(int number) { return number >= kFirstChannelNumber && number <= kLastChannelNumber; }

}  // namespace

// The result of a close is dropped here, since an exception leaving a destructor would end the
// program. A keyboard channel has no platform handle to give back.
AnswerFileChannel::~AnswerFileChannel() {
    for (auto& channel : channels_)
        if (channel && channel->kind() == ChannelKind::PlatformFile) files_.close(channel->handle());
}

void AnswerFileChannel::openAnswerFile(std::string_view name, int number, std::source_location site) {
    failures::atCallSite(site, [&] { openAnswerFileHere(name, number); });
}

// The order of the checks decides which failure is told when several apply: the name is completed
// before the number is looked at, and a refused device word is told only once the number is known
// to be valid and free.
void AnswerFileChannel::openAnswerFileHere(std::string_view name, int number) {
    if (name.empty()) throw failures::FatalError(failures::message::kBadFileNameOrNumber);
    const std::optional<DeviceWord> word = deviceWordOf(name);
    std::string path;
    // A name with a drive is completed from that drive's own current directory, which need not be
    // on the current drive. Reading name[0] relies on the test for an empty name above.
    if (!word)
        path = beginsWithDrive(name) ? completeFileNameOnDrive(name, files_.currentDirectoryOfDrive(name[0]))
                                     : completeFileName(name, files_.currentDirectory());
    if (!isChannelNumber(number)) throw failures::FatalError(failures::message::kBadFileNameOrNumber);
    if (channels_[number]) throw failures::FatalError(failures::message::kFileAlreadyOpen);
    if (word) {
        if (word->outcome == DeviceWordOutcome::Refused) throw failures::FatalError(word->refusal);
        // The handle -1 stands for no file; both places that close channels leave the keyboard
        // out, so it never reaches the platform.
        AnswerFile& channel = enterChannel(number, ChannelKind::Keyboard, -1);
        // The channel keeps the address of the member, not a copy. An empty function is not handed
        // on, because the channel tests only the pointer, and calling an empty std::function
        // throws.
        if (showBeforeWaiting_) channel.showBeforeWaitingBy(&showBeforeWaiting_);
        return;
    }
    openPath(path, number);
}

void AnswerFileChannel::openPath(const std::string& path, int number) {
    platform::OpenResult result;
    try {
        result = files_.openForReading(path);
    } catch (const std::bad_alloc&) {
        throw failures::FatalError(failures::message::kOutOfMemory);  // the platform's part of the channel's memory
    }
    enterOpened(result, number, true);
}

void AnswerFileChannel::openGivenPath(const std::string& path, int number, std::source_location site) {
    failures::atCallSite(site, [&] {
        if (path.empty()) throw failures::FatalError(failures::message::kBadFileNameOrNumber);
        if (!isChannelNumber(number)) throw failures::FatalError(failures::message::kBadFileNameOrNumber);
        if (channels_[number]) throw failures::FatalError(failures::message::kFileAlreadyOpen);
        openPath(path, number);
    });
}

void AnswerFileChannel::openStandardInput(int number, std::source_location site) {
    failures::atCallSite(site, [&] {
        if (!isChannelNumber(number)) throw failures::FatalError(failures::message::kBadFileNameOrNumber);
        if (channels_[number]) throw failures::FatalError(failures::message::kFileAlreadyOpen);
        platform::OpenResult result;
        try {
            result = files_.openStandardInput();
        } catch (const std::bad_alloc&) {
            throw failures::FatalError(failures::message::kOutOfMemory);
        }
        enterOpened(result, number, false);
    });
}

void AnswerFileChannel::enterOpened(const platform::OpenResult& result, int number, bool rawDevices) {
    if (const auto* refused = std::get_if<platform::OpenRefused>(&result))
        throw failures::FatalError(numberForRefusal(refused->reason));
    if (const auto* fault = std::get_if<platform::HardwareFault>(&result)) HardwareFaultTable::raise(*fault);
    // std::get would throw for the other two outcomes, so both must have left by an exception
    // above.
    const platform::FileHandle handle = std::get<platform::FileHandle>(result);

    // Until the channel is in the table, nothing but this function knows the handle, so a failure
    // to enter it must close the file here.
    AnswerFile* channel = nullptr;
    try {
        channel = &enterChannel(number, ChannelKind::PlatformFile, handle);
    } catch (const failures::FatalError&) {
        files_.close(handle);  // a failed open leaves nothing open
        throw;
    }
    if (showBeforeWaiting_ && files_.readsMayWait(handle)) channel->showBeforeWaitingBy(&showBeforeWaiting_);
    // A reserved device name of the platform reaches a device this way.
    if (files_.isCharacterDevice(handle)) {
        channel->becomeDevice();
        if (rawDevices && !files_.setRawTransfer(handle)) {
            // The slot is emptied before the failure is thrown: otherwise the number would stay
            // taken and the destructor would close the handle a second time.
            channels_[number].reset();
            files_.close(handle);
            throw failures::FatalError(failures::message::kDeviceIoError);
        }
    }
}

// The memory is had before the table is touched, so a failure leaves the slot as it was. Pre: the
// number is valid and its slot is free, which the callers have checked; it then fits the byte it
// is stored in.
AnswerFile& AnswerFileChannel::enterChannel(int number, ChannelKind kind, platform::FileHandle handle) {
    std::unique_ptr<AnswerFile> channel;
    try {
        channel = std::make_unique<AnswerFile>(static_cast<std::uint8_t>(number), kind, handle);
    } catch (const std::bad_alloc&) {
        throw failures::FatalError(failures::message::kOutOfMemory);
    }
    channels_[number] = std::move(channel);
    return *channels_[number];
}

AnswerFile& AnswerFileChannel::openChannel(int number) {
    if (!isChannelNumber(number) || !channels_[number]) throw failures::FatalError(failures::message::kBadFileNameOrNumber);
    return *channels_[number];
}

std::int16_t AnswerFileChannel::atEndOfChannel(int number, std::source_location site) {
    return failures::atCallSite(site, [&]() -> std::int16_t {
        constexpr std::int16_t kTrue = -1, kFalse = 0;
        AnswerFile& channel = openChannel(number);
        if (channel.readsKeyboard()) throw failures::FatalError(failures::message::kIllegalFunctionCall);
        // Bytes may still lie in the window after the end was met, but atEnd has answered 0 for
        // those before it comes here; what remains is an empty window or an end mark.
        if (!channel.hasData()) return kTrue;
        CharacterReader reader(channel, files_, keyboard_);
        // Taking may read a block. With "7,8" in a fresh file, the take gives '7' and moves the
        // position to 1, and putBack returns it to 0. At the end nothing was consumed, so nothing
        // is put back.
        const int next = reader.take();
        if (next == kEnd) return kTrue;
        reader.putBack(next);
        return kFalse;
    });
}

std::string_view AnswerFileChannel::readItemOfChannel(int number, std::source_location site) {
    return failures::atCallSite(site, [&]() -> std::string_view {
        AnswerFile& channel = openChannel(number);
        CharacterReader reader(channel, files_, keyboard_);
        readItemFrom(reader, channel.itemText());
        // The view points into a string the channel owns, so closing the channel ends it too.
        return channel.itemText();
    });
}

void AnswerFileChannel::passOverItems(int number, std::string_view prefix, std::source_location site) {
    // Only the first byte is watched: with the prefix "TAB" the pass also stops at an item "TEN",
    // and the caller has to compare the rest.
    failures::atCallSite(site, [&] { openChannel(number).passOverItems(std::uint8_t(prefix.front())); });
}

void AnswerFileChannel::readInLargeBlocks(int number, std::source_location site) {
    failures::atCallSite(site, [&] { openChannel(number).readInLargeBlocks(); });
}

void AnswerFileChannel::passOver(AnswerFile& channel, std::source_location site) {
    failures::atCallSite(site, [&] {
        CharacterReader reader(channel, files_, keyboard_);
        // The namespace is spelled out because the member function of the same name would hide the
        // free one.
        devices::passOverItemsAhead(reader);
    });
}

void AnswerFileChannel::closeFile(int number, std::source_location site) {
    failures::atCallSite(site, [&] { closeFileHere(number); });
}

void AnswerFileChannel::closeFileHere(int number) {
    if (!isChannelNumber(number) || !channels_[number]) return;
    // Out of the table first: a refused close leaves the channel closed all the same.
    const std::unique_ptr<AnswerFile> channel = std::move(channels_[number]);
    if (channel->readsKeyboard()) return;
    const platform::CloseResult result = files_.close(channel->handle());
    // The channel is still needed here, as the number raised depends on whether it is a device;
    // the local pointer frees it when the function is left, by a throw as well.
    if (const auto* refused = std::get_if<platform::TransferRefused>(&result))
        raiseTransferRefusal(*channel, refused->reason);
    if (const auto* fault = std::get_if<platform::HardwareFault>(&result)) HardwareFaultTable::raise(*fault);
}

void AnswerFileChannel::closeAllFiles(std::source_location site) {
    failures::atCallSite(site, [&] {
        for (int number = kFirstChannelNumber; number <= kLastChannelNumber; ++number) closeFileHere(number);
    });
}

}  // namespace tallyvox::devices
