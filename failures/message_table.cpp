#include "failures/message_table.hpp"

#include <array>
#include <utility>

namespace tallyvox::failures {
namespace {

struct MessageEntry {
    MessageId id;
    std::string_view text;
};

// Ordinary errors are group 0x10; the report words group 0x80.
constexpr std::array kErrorMessageTable = {
    MessageEntry{0x1005, "Illegal function call"},
    MessageEntry{0x1006, "Overflow"},
    MessageEntry{0x1007, "Out of memory"},
    MessageEntry{0x100E, "Out of string space"},
    MessageEntry{0x1018, "Device timeout"},
    MessageEntry{0x1019, "Device fault"},
    MessageEntry{0x101B, "Out of paper"},
    MessageEntry{0x1034, "Bad file name or number"},
    MessageEntry{0x1035, "File not found"},
    MessageEntry{0x1036, "Bad file mode"},
    MessageEntry{0x1037, "File already open"},
    MessageEntry{0x1039, "Device I/O error"},
    MessageEntry{0x103E, "Input past end of file"},
    MessageEntry{0x1040, "Bad file name"},
    MessageEntry{0x1044, "Device unavailable"},
    MessageEntry{0x1046, "Permission denied"},
    MessageEntry{0x1047, "Disk not ready"},
    MessageEntry{0x1048, "Disk-media error"},
    MessageEntry{0x104B, "Path/File access error"},
    MessageEntry{0x104C, "Path not found"},
    MessageEntry{0x10FF, kUnprintableError},
    MessageEntry{0x8000, "Redo from start"},
    MessageEntry{0x8007, "Hit any key to return to system"},
    MessageEntry{0x800D, "*Break*"},
};

}  // namespace

std::optional<std::string_view> lookupMessage(MessageId id) {
    if ((id >> 8) == 0) id = static_cast<MessageId>(0x1000 | id);
    for (const auto& entry : kErrorMessageTable)
        if (entry.id == id) return entry.text;
    return std::nullopt;
}

}  // namespace tallyvox::failures
