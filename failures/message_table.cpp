#include "failures/message_table.hpp"

#include <algorithm>
#include <array>

namespace tallyvox::failures {
namespace {

// The id is the full 16-bit one with its group in the high byte, so an ordinary error is entered
// as 0x1005 and not as 5; an entry with group 0 would never be found. The text views a string
// literal, so the views handed out stay valid for the whole run.
struct MessageEntry {
    MessageId id;
    std::string_view text;
};

// Searched from the front; at most one entry an id. The entries of statements
// this system does not have (the ordinary errors 3, 4, 19, 20, 39, 50 and 56,
// each in the row 0x1000 plus its number, and 0x9006) are worded by us:
// nothing raises them.
constexpr std::array kErrorMessageTable = {
    // Ordinary errors: 0x1000 plus the number.
    MessageEntry{0x1002, "Syntax error"},
    MessageEntry{0x1003, "Return with no call to return from"},
    MessageEntry{0x1004, "No more data to read"},
    MessageEntry{0x1005, "Illegal function call"},
    MessageEntry{0x1006, "Overflow"},
    MessageEntry{0x1007, "Out of memory"},
    MessageEntry{0x1009, "Subscript out of range"},
    MessageEntry{0x100A, "Duplicate definition"},
    MessageEntry{0x100B, "Division by zero"},
    MessageEntry{0x100D, "Type mismatch"},
    MessageEntry{0x100E, "Out of string space"},
    MessageEntry{0x1010, "String formula too complex"},
    MessageEntry{0x1013, "No resume after a failure handler"},
    MessageEntry{0x1014, "Resume with no failure to resume from"},
    MessageEntry{0x1018, "Device timeout"},
    MessageEntry{0x1019, "Device fault"},
    MessageEntry{0x101B, "Out of paper"},
    MessageEntry{0x1027, "No case matched"},
    MessageEntry{0x1028, "Variable required"},
    MessageEntry{0x1032, "Record fields overflow"},
    MessageEntry{0x1033, "Internal error"},
    MessageEntry{0x1034, "Bad file name or number"},
    MessageEntry{0x1035, "File not found"},
    MessageEntry{0x1036, "Bad file mode"},
    MessageEntry{0x1037, "File already open"},
    MessageEntry{0x1038, "Record fields in use"},
    MessageEntry{0x1039, "Device I/O error"},
    MessageEntry{0x103A, "File already exists"},
    MessageEntry{0x103B, "Bad record length"},
    MessageEntry{0x103D, "Disk full"},
    MessageEntry{0x103E, "Input past end of file"},
    MessageEntry{0x103F, "Bad record number"},
    MessageEntry{0x1040, "Bad file name"},
    MessageEntry{0x1043, "Too many files"},
    MessageEntry{0x1044, "Device unavailable"},
    MessageEntry{0x1045, "Communication-buffer overflow"},
    MessageEntry{0x1046, "Permission denied"},
    MessageEntry{0x1047, "Disk not ready"},
    MessageEntry{0x1048, "Disk-media error"},
    MessageEntry{0x1049, "Advanced feature unavailable"},
    MessageEntry{0x104A, "Rename across disks"},
    MessageEntry{0x104B, "Path/File access error"},
    MessageEntry{0x104C, "Path not found"},
    MessageEntry{0x10FF, "Unprintable error"},

    // Report words.
    MessageEntry{0x8000, "Redo from start"},
    MessageEntry{0x8001, "Bytes free\r"},
    MessageEntry{0x8006, "Random-number seed (-32768 to 32767)"},
    MessageEntry{0x8007, "Hit any key to return to system"},
    MessageEntry{0x8008, " in "},
    MessageEntry{0x8009, " of "},
    MessageEntry{0x800A, "line "},
    MessageEntry{0x800B, "module "},
    MessageEntry{0x800C, " at address "},
    MessageEntry{0x800D, "*Break*"},

    // Internal failures, and the system failures of the start-up.
    MessageEntry{0x9000, "String space corrupt"},
    MessageEntry{0x9005, "Error in EXE file"},
    MessageEntry{0x9006, "Statement not available"},
    MessageEntry{0x9007, "Out of stack space"},
    MessageEntry{0x9400, "No line number in "},
    MessageEntry{0x9800, "Requires DOS 2.10 or later"},
    MessageEntry{0x9801, "Error during run-time initialization"},
    MessageEntry{0x9802, "Out of memory"},
    MessageEntry{0x9803, "DOS memory-arena error"},
    MessageEntry{0x9804, "Far heap corrupt"},

    // Low-level faults: the code, a line end, the description, a line end;
    // 0x9AFF heads every such report. The table keeps them, but nothing on
    // this platform raises one: its faults of the machine are signals.
    MessageEntry{0x9A00, "R6000\r\n- stack overflow\r\n"},
    MessageEntry{0x9A02, "R6002\r\n- floating point not loaded\r\n"},
    MessageEntry{0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    MessageEntry{0x9A08, "R6008\r\n- not enough space for arguments\r\n"},
    MessageEntry{0x9A09, "R6009\r\n- not enough space for environment\r\n"},
    MessageEntry{0x9A0C, "R6012\r\n- illegal near pointer use\r\n"},
    MessageEntry{0x9A0D, "R6013\r\n- illegal far pointer use\r\n"},
    MessageEntry{0x9A0E, "R6014\r\n- control-BREAK encountered\r\n"},
    MessageEntry{0x9A0F, "R6015\r\n- unexpected interrupt\r\n"},
    MessageEntry{0x9AFF, "\r\nrun-time error "},
};

// ReportText's capacity is worked out from kLongestMessageText, and its append cuts off what does
// not fit, so a longer text has to stop the build here rather than lose its end in a report.
// Carriage returns and line feeds count too: the text of 0x9A09 takes 43 of the 48 bytes.
static_assert(std::all_of(kErrorMessageTable.begin(), kErrorMessageTable.end(),
                          [](const MessageEntry& entry) { return entry.text.size() <= kLongestMessageText; }));

}  // namespace

// The views returned point into the table's literals, so nothing is copied and the caller owns
// nothing.
std::optional<std::string_view> lookupMessage(MessageId id) {
    // Raised as 5, an illegal function call is looked up as 0x1005; an id given as 0x1005 already
    // has a group and stays as it is, so both find the same text.
    if ((id >> 8) == 0) id = static_cast<MessageId>(0x1000 | id);
    for (const auto& entry : kErrorMessageTable)
        if (entry.id == id) return entry.text;
    // Reached for gaps in the numbering too: 8 becomes 0x1008, which has no entry.
    return std::nullopt;
}

// Has a text for every id, so reports can append the result unchecked: 8 gives the fallback, 5 its
// own entry.
std::string_view messageText(MessageId id) { return lookupMessage(id).value_or(kUnprintableError); }

}  // namespace tallyvox::failures
