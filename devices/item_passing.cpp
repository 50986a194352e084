#include "devices/item_passing.hpp"

#include "devices/window_pass.hpp"

namespace tallyvox::devices {

void passOverItemsAhead(CharacterReader& reader) {
    AnswerFile& file = reader.file();
    while (file.hasData()) {
        // A lent piece is passed a window's length at a time: an item with no
        // end in that length is left to the reader, which tells whether it is
        // too long, as it is when it outgrows the window.
        const std::size_t from = file.position(), reach = file.reach();
        const WindowPass pass = passOverWindow(file.passStops(), file.window(), from, reach);
        file.moveTo(pass.position);
        if (pass.stopped) return;
        if (reach < file.fill()) {
            if (pass.position == from) return;
            continue;
        }
        if (!reader.hasRoomForNextBlock() || !reader.readNextBlock()) return;
    }
}

}  // namespace tallyvox::devices
