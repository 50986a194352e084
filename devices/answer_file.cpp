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
    if (file.isDevice()) throw failures::FatalError(failures::message::kDeviceIoError);
    const bool violation = reason == TransferRefusal::SharingViolation || reason == TransferRefusal::LockViolation;
    throw failures::FatalError(violation ? failures::message::kPermissionDenied : failures::message::kPathFileAccessError);
}

int CharacterReader::takeKey() {
    if (const int held = file_.takeHeldKey(); held != kEnd) return held;
    if (file_.showsBeforeWaiting() && !keyboard_.keyWaiting()) file_.showBeforeWaiting();
    return keyboard_.waitKey().charCode;
}

std::span<std::uint8_t> AnswerFile::roomForNextBlock() {
    if (fill_ + std::size_t{blockBytes_} > kWindowBytes) {  // the window starts over
        const std::size_t kept = fill_ - position_;
        std::memmove(windowToFill(), windowToFill() + position_, kept);
        fill_ = std::uint32_t(kept);
        position_ = 0;
        markWindow(0, kept);
    }
    return std::span(windowToFill() + fill_, blockBytes_);
}

void AnswerFile::takeBlock(std::size_t delivered) {
    markWindow(fill_, fill_ + delivered);
    fill_ += std::uint32_t(delivered);
}

void AnswerFile::passOverItems(std::uint8_t watched) {
    if (readsKeyboard() || isDevice_) return;
    passes_ = true;
    watched_ = watched;
    markWindow(0, fill_);  // the bytes the window holds already, marked again
}

void AnswerFile::markWindow(std::size_t from, std::size_t to) {
    // While items are passed over, the item ends are looked for in the bytes
    // themselves: only the few items read need them.
    if (passes_)
        markPassStops(window(), from, to, watched_, marks_.data());
    else
        markLineStops(window(), from, to, marks_.data());
}

bool CharacterReader::readNextBlock() {
    const std::span<std::uint8_t> block = file_.roomForNextBlock();
    file_.showBeforeWaiting();
    const platform::ReadResult result = files_.read(file_.handle(), block);
    if (const auto* refused = std::get_if<platform::TransferRefused>(&result))
        raiseTransferRefusal(file_, refused->reason);
    if (const auto* fault = std::get_if<platform::HardwareFault>(&result)) HardwareFaultTable::raise(*fault);
    const std::size_t delivered = std::min(std::get<std::size_t>(result), block.size());
    if (delivered == 0) {
        file_.endData();
        return false;
    }
    file_.takeBlock(delivered);
    return true;
}

}  // namespace tallyvox::devices
