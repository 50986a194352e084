/*
 * Refills the window that take() and the run takers hand bytes from, and fetches keystrokes for a
 * keyboard channel. A new block is laid at fill, its stops are marked, and only then does fill
 * grow to cover it. Position, fill and marks all live in the AnswerFile and index the same window,
 * so they must change together. A refused read throws before fill moves.
 */
#include "devices/answer_file.hpp"

#include <algorithm>
#include <cstring>
#include <utility>
#include <variant>

#include "failures/fatal_error.hpp"
#include "devices/hardware_fault_table.hpp"

namespace tallyvox::devices {

void raiseTransferRefusal(const AnswerFile& file, platform::TransferRefusal reason) {
    using platform::TransferRefusal;
    if (file.isDevice) throw failures::FatalError(failures::message::kDeviceIoError);
    const bool violation = reason == TransferRefusal::SharingViolation || reason == TransferRefusal::LockViolation;
    throw failures::FatalError(violation ? failures::message::kPermissionDenied : failures::message::kPathFileAccessError);
}

int CharacterReader::takeKey() {
    // The exchange empties the slot, so a key put back is delivered once.
    if (file_.heldKey != kEnd) return std::exchange(file_.heldKey, kEnd);
    if (file_.showBeforeWaiting != nullptr && !keyboard_.keyWaiting()) (*file_.showBeforeWaiting)();
    return keyboard_.waitKey().charCode;
}

// Spans handed out earlier no longer hold their bytes after this. With fill 16384 and position
// 16300, 84 bytes move to the start and the next block lands at 84. The marks go by window offset,
// so the moved bytes are marked again.
void CharacterReader::startWindowOver() {
    const std::size_t kept = file_.fill - file_.position;
    std::memmove(file_.window.data(), file_.window.data() + file_.position, kept);
    file_.fill = std::uint32_t(kept);
    file_.position = 0;
    markWindow(0, kept);
}

void CharacterReader::markWindow(std::size_t from, std::size_t to) {
    // While items are passed over, the item ends are looked for in the bytes
    // themselves: only the few items read need them.
    if (file_.watches)
        markPassStops(file_.window.data(), from, to, file_.watchedByte, file_.passStops.data());
    else
        markLineStops(file_.window.data(), from, to, file_.lineStops.data());
}

bool CharacterReader::readNextBlock() {
    if (file_.fill + std::size_t{file_.blockBytes} > kWindowBytes) startWindowOver();
    // Taken after the possible start over, which changes fill.
    std::uint8_t* block = file_.window.data() + file_.fill;
    if (file_.showBeforeWaiting != nullptr) (*file_.showBeforeWaiting)();
    const platform::ReadResult result = files_.read(file_.handle, std::span(block, file_.blockBytes));
    if (const auto* refused = std::get_if<platform::TransferRefused>(&result))
        raiseTransferRefusal(file_, refused->reason);
    if (const auto* fault = std::get_if<platform::HardwareFault>(&result)) HardwareFaultTable::raise(*fault);
    // The cap keeps fill inside the window whatever count comes back.
    const std::size_t delivered = std::min(std::get<std::size_t>(result), std::size_t{file_.blockBytes});
    if (delivered == 0) {
        file_.hasData = false;
        return false;
    }
    markWindow(file_.fill, file_.fill + delivered);
    file_.fill += std::uint32_t(delivered);
    return true;
}

}  // namespace tallyvox::devices
