/*
 * Feeds a reader with the bytes of an answer file, either copied block by block into a window or
 * read directly in pieces the platform lends, and with single keys from the keyboard. A
 * CharacterReader asks the platform for bytes, and the AnswerFile keeps them with the marks of the
 * places where reading must stop. position_ and fill_ bound the unread bytes of whichever buffer
 * is being shown. Room must be asked for before a read, and the bytes count only once they are
 * taken.
 */
#include "devices/answer_file.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <variant>

#include "failures/fatal_error.hpp"
#include "devices/hardware_fault_table.hpp"

namespace tallyvox::devices {

// Does not return. On a device the reason makes no difference; elsewhere a sharing or lock
// violation becomes permission denied, and the rest a path or file access error.
void raiseTransferRefusal(const AnswerFile& file, platform::TransferRefusal reason) {
    using platform::TransferRefusal;
    if (file.isDevice()) throw failures::FatalError(failures::message::kDeviceIoError);
    const bool violation = reason == TransferRefusal::SharingViolation || reason == TransferRefusal::LockViolation;
    throw failures::FatalError(violation ? failures::message::kPermissionDenied : failures::message::kPathFileAccessError);
}

int CharacterReader::takeKey() {
    if (const int held = file_.takeHeldKey(); held != kEnd) return held;
    // Pending output is shown only when the wait would really block; a key already waiting is
    // taken without it.
    if (file_.showsBeforeWaiting() && !keyboard_.keyWaiting()) file_.showBeforeWaiting();
    return keyboard_.waitKey().charCode;
}

// Nothing is counted as read here: fill_ moves only in takeBlock. When the next block would not
// fit behind fill_, the unread bytes slide to the front, and since marks go by position they are
// made again.
std::span<std::uint8_t> AnswerFile::roomForNextBlock() {
    if (fill_ + std::size_t{blockBytes_} > kWindowBytes) {  // the window starts over
        const std::size_t kept = fill_ - position_;
        std::memmove(windowToFill(), windowToFill() + position_, kept);
        fill_ = kept;
        position_ = 0;
        markWindow(0, kept);
    }
    return std::span(windowToFill() + fill_, blockBytes_);
}

void AnswerFile::takeBlock(std::size_t delivered) {
    markWindow(fill_, fill_ + delivered);
    fill_ += delivered;
}

// Returns true when more bytes became readable, false when the platform must be asked. A used-up
// piece first leaves its unread tail in the window, so an item cut by the end of one piece
// continues in the next.
bool AnswerFile::moveOnInLentPiece() {
    if (showsLentPiece()) {
        leaveLentPiece();
        return false;
    }
    const std::size_t left = lent_.size() - lentTaken_;
    if (left == 0) return false;
    const std::size_t kept = fill_ - position_;
    // The window's last lentTaken_ bytes are copies from the piece. With 512 copied and 200
    // unread, the same bytes lie in the piece from 312 on; with 600 unread, 88 are older and exist
    // only in the window, so another block is copied.
    if (kept <= lentTaken_) {  // past the join: the rest is read where it lies
        showLentPiece(lentTaken_ - kept);
        return true;
    }
    const std::span<std::uint8_t> room = roomForNextBlock();
    const std::size_t taken = std::min(room.size(), left);
    std::memcpy(room.data(), lent_.data() + lentTaken_, taken);
    lentTaken_ += taken;
    takeBlock(taken);
    return true;
}

void AnswerFile::showLentPiece(std::size_t position) {
    // One word per chunk, rounded up, and at least one spare: three full chunks and one byte use
    // four words of five.
    const std::size_t words = lent_.size() / kMarkChunkBytes + 2;
    if (lentMarks_.size() < words) {
        try {
            lentMarks_.resize(words);
        } catch (const std::bad_alloc&) {
            throw failures::FatalError(failures::message::kOutOfMemory);
        }
    }
    bytes_ = lent_.data();
    marks_ = lentMarks_.data();
    readableBytes_ = lent_.size();
    fill_ = lent_.size();
    position_ = position;
    lentTaken_ = lent_.size();
    // The words after the piece's last are never marked: nextMarked reads one.
    std::fill(lentMarks_.begin() + std::ptrdiff_t((fill_ + kMarkChunkBytes - 1) / kMarkChunkBytes), lentMarks_.end(),
              std::uint64_t{0});
    markWindow(position, fill_);
}

void AnswerFile::leaveLentPiece() {
    // The tail is copied while bytes_ and position_ still refer to the piece; only then do they
    // turn to the window.
    const std::size_t kept = fill_ - position_;
    std::memcpy(windowToFill(), bytes_ + position_, kept);
    bytes_ = windowToFill();
    marks_ = windowMarks_.data();
    readableBytes_ = kWindowBytes;
    fill_ = kept;
    position_ = 0;
    lent_ = {};
    lentTaken_ = 0;
    markWindow(0, kept);
}

void AnswerFile::passOverItems(std::uint8_t watched) {
    if (readsKeyboard() || isDevice_) return;
    passes_ = true;
    watched_ = watched;
    markWindow(0, fill_);  // the bytes the window holds already, marked again
}

// Works on the buffer now shown, so bytes_, marks_ and fill_ are switched before a call.
void AnswerFile::markWindow(std::size_t from, std::size_t to) {
    // While items are passed over, the item ends are looked for in the bytes
    // themselves: only the few items read need them.
    if (showsLentPiece()) {
        if (passes_)
            markLentPassStops(bytes_, from, to, watched_, marks_);
        else
            markLentLineStops(bytes_, from, to, marks_);
    } else if (passes_) {
        markPassStops(window(), from, to, watched_, marks_);
    } else {
        markLineStops(window(), from, to, marks_);
    }
}

bool CharacterReader::readNextBlock() {
    if (file_.readsLentBytes()) return readNextLentBytes();
    const std::span<std::uint8_t> block = file_.roomForNextBlock();
    file_.showBeforeWaiting();
    const platform::ReadResult result = files_.read(file_.handle(), block);
    if (const auto* refused = std::get_if<platform::TransferRefused>(&result))
        raiseTransferRefusal(file_, refused->reason);
    if (const auto* fault = std::get_if<platform::HardwareFault>(&result)) HardwareFaultTable::raise(*fault);
    // The count is held to the room given, so fill_ cannot run past it; zero means the data has
    // ended.
    const std::size_t delivered = std::min(std::get<std::size_t>(result), block.size());
    if (delivered == 0) {
        file_.endData();
        return false;
    }
    file_.takeBlock(delivered);
    return true;
}

// The platform is asked only once the piece it lent last is used up, so at
// the points of the data where copying reads would ask it. A platform that
// lends nothing reads into the room it is given, as read() would.
bool CharacterReader::readNextLentBytes() {
    if (file_.moveOnInLentPiece()) return true;
    const std::span<std::uint8_t> room = file_.roomForNextBlock();
    file_.showBeforeWaiting();
    const platform::LendResult result = files_.lendNextBytes(file_.handle(), room);
    if (const auto* refused = std::get_if<platform::TransferRefused>(&result))
        raiseTransferRefusal(file_, refused->reason);
    if (const auto* fault = std::get_if<platform::HardwareFault>(&result)) HardwareFaultTable::raise(*fault);
    const std::span<const std::uint8_t> lent = std::get<std::span<const std::uint8_t>>(result);
    if (lent.empty()) {
        file_.endData();
        return false;
    }
    // The same address means the platform filled the room itself, so the bytes are already in
    // place behind fill_.
    if (lent.data() == room.data()) {
        file_.takeBlock(std::min(lent.size(), room.size()));
        return true;
    }
    file_.takeLentPiece(lent);
    return file_.moveOnInLentPiece();
}

}  // namespace tallyvox::devices
