#include "screen/console_input.hpp"

#include "failures/fatal_error.hpp"
#include "screen/key_translation.hpp"
#include "screen/script_line_end.hpp"

namespace tallyvox::screen {

std::optional<std::string> KeyboardInput::pollKey() {
    while (const auto key = keyboard_.takeKey()) {
        if (isCtrlBreak(*key)) continue;  // Ctrl-Break is passed over: look again
        if (auto text = keyText(*key)) return text;
        break;  // an extended key the console does not know is removed and not reported
    }
    // No key will ever come: the run ends as it does when an entry meets the lost keyboard.
    if (keyboard_.lost()) throw failures::FatalError(failures::message::kBreak);
    return std::nullopt;
}

std::optional<std::string> StreamInput::pollKey() {
    const platform::InputByte input = readByte(false);
    // Only the input's end ends the run as its normal end does; a read the
    // system refused is a failure.
    if (input.status == platform::InputStatus::Failed) throw failures::FatalError(failures::message::kDeviceIoError);
    if (input.status == platform::InputStatus::End) throw failures::InputEnded();
    if (input.status == platform::InputStatus::NoneYet) return std::nullopt;
    return std::string(1, char(input.byte));
}

platform::InputByte StreamInput::readByte(bool wait) {
    if (heldInput_) {
        const platform::InputByte held = *heldInput_;
        heldInput_.reset();
        return held;
    }
    return streams_.readInputByte(wait);
}

std::optional<platform::PcKey> StreamInput::waitEntryKey() {
    const platform::InputByte input = readByte(true);
    if (input.status == platform::InputStatus::Failed) throw failures::FatalError(failures::message::kDeviceIoError);
    if (input.status != platform::InputStatus::Byte) return std::nullopt;
    if (endsScriptLine(input.byte)) {
        // Only the other half of a pair already there is taken: a slower writer's next byte is not waited for.
        const platform::InputByte next = readByte(false);
        const bool paired = next.status == platform::InputStatus::Byte && pairsWithLineEnd(input.byte, next.byte);
        if (next.status != platform::InputStatus::NoneYet && next.status != platform::InputStatus::Failed && !paired)
            heldInput_ = next;
        return platform::PcKey{kEnterCode, 0, false};
    }
    return platform::PcKey{input.byte, 0, false};
}

}  // namespace tallyvox::screen
