#include "devices/item_passing.hpp"

#include "devices/window_pass.hpp"

namespace tallyvox::devices {

void passOverItemsAhead(CharacterReader& reader) {
    AnswerFile& file = reader.file();
    while (file.hasData()) {
        const WindowPass pass = passOverWindow(file.passStops(), file.window(), file.position(), file.fill());
        file.moveTo(pass.position);
        if (pass.stopped || !reader.hasRoomForNextBlock() || !reader.readNextBlock()) return;
    }
}

}  // namespace tallyvox::devices
