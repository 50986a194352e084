#include "devices/item_passing.hpp"

#include "devices/window_pass.hpp"

namespace tallyvox::devices {

void passOverItemsNotBeginningWith(CharacterReader& reader, std::string_view prefix) {
    AnswerFile& file = reader.file();
    while (file.hasData()) {
        const WindowPass pass = passOverWindow(file.passStops(), file.window(), file.position(), file.fill(), prefix);
        file.moveTo(pass.position);
        if (pass.stopped || !reader.hasRoomForNextBlock() || !reader.readNextBlock()) return;
    }
}

}  // namespace tallyvox::devices
