#include "devices/answer_file.hpp"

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
    if (file_.heldKey != kEnd) return std::exchange(file_.heldKey, kEnd);
    return keyboard_.waitKey().charCode;
}

bool CharacterReader::fillBlock() {
    const platform::ReadResult result = files_.read(file_.handle, std::span(file_.block.data(), file_.blockBytes));
    if (const auto* refused = std::get_if<platform::TransferRefused>(&result))
        raiseTransferRefusal(file_, refused->reason);
    if (const auto* fault = std::get_if<platform::HardwareFault>(&result)) HardwareFaultTable::raise(*fault);
    const std::size_t delivered = std::get<std::size_t>(result);
    if (delivered == 0) {
        file_.hasData = false;
        return false;
    }
    file_.fill = static_cast<std::uint16_t>(delivered < file_.blockBytes ? delivered : file_.blockBytes);
    file_.position = 0;
    markBytes<kCarriageReturnByte, kCommaByte, kLineFeedByte, 0, kEndMark>(file_.block.data(), file_.fill,
                                                                          file_.lineStops);
    return true;
}

}  // namespace tallyvox::devices
