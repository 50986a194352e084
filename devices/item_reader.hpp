// Reading one item: gathering its raw text from the channel, then making the
// value from the raw text.
#pragma once

#include <new>
#include <source_location>
#include <string>
#include <string_view>

#include "devices/answer_file.hpp"
#include "devices/unquoted_item_scan.hpp"
#include "failures/fatal_error.hpp"

namespace tallyvox::devices {

// Counted with one closing character, the raw text of an item holds at most this many.
inline constexpr std::size_t kItemLimitCharacters = 32767;

// The next item, consumed together with its terminator, into value (whose memory
// is reused). Throws FatalError 62 "Input past end of file" when the end is met
// before a character that is not a blank, 5 "Illegal function call" beyond the
// item limit, 14 "Out of string space" when the memory for texts runs out.
void readItemFrom(CharacterReader& reader, std::string& value);

// A copy of an item in a text the caller keeps; 14 "Out of string space",
// marked with the caller's site, when the memory for texts runs out.
inline void keepItem(std::string_view item, std::string& into,
                     std::source_location site = std::source_location::current()) {
    try {
        into.assign(item);
    } catch (const std::bad_alloc&) {
        failures::FatalError error(failures::message::kOutOfStringSpace);
        error.markCallSite(site);
        throw error;
    }
}

static_assert(kWindowBytes < kItemLimitCharacters, "an item handed out in place is never too long");

namespace in_place {
// What reading the next block in for an item looked at in place came to.
struct ReadOn {
    bool hadRoom;           // false: the window has no room for it, and nothing was read
    bool ended;             // the platform delivered nothing
    std::ptrdiff_t moved;   // how far the read position moved with the bytes (the window started over, or moved)
};
// Returned by value and taking no part of the scan, so that the scan's indexes
// stay in registers through the common case.
ReadOn readOn(CharacterReader& reader);
}  // namespace in_place

// The common case, handed out where it lies in the window, with nothing copied:
// an unquoted item (after blanks, and after blanks and tabs in its value) that
// ends with a comma, a carriage return (and its line feed) or the end of the
// data, with no line feed, byte 0 or end mark on the way. It reads the blocks
// the two stages would read, when they would read them, and gives what they
// give; anything else is left to them, with nothing consumed. The item stays
// valid until the next call on the channel.
// Pre: a disk file with at least one byte after the read position.
template <class NextStop>
[[gnu::always_inline]] inline bool takeItemInPlaceWith(CharacterReader& reader, std::string_view& item,
                                                       NextStop nextStop) {
    AnswerFile& file = reader.file();
    const std::uint8_t* window = file.window();
    UnquotedItemScan scan(file.position());
    bool ended = false;
    for (;;) {
        switch (scan.scanWith(nextStop, window, file.reach(), ended)) {
            case UnquotedItemScan::Answer::Item:
                item = std::string_view(reinterpret_cast<const char*>(window) + scan.first(), scan.last() - scan.first());
                file.moveTo(scan.next());
                return true;
            case UnquotedItemScan::Answer::NotInPlace: return false;
            case UnquotedItemScan::Answer::NeedMoreBytes: {
                const in_place::ReadOn read = in_place::readOn(reader);
                if (!read.hadRoom) return false;
                ended = read.ended;
                scan.moveBy(read.moved);
                window = file.window();
                break;
            }
        }
    }
}
// The same where the item lies whole in the window already, the common case
// once more: false, with nothing consumed and nothing read, where it needs
// the next block to tell (or the other rules), and the caller reads it so.
[[gnu::always_inline]] inline bool takeItemInWindow(CharacterReader& reader, std::string_view& item) {
    AnswerFile& file = reader.file();
    const std::uint8_t* window = file.window();
    UnquotedItemScan scan(file.position());
    const auto nextStop = [&file](std::size_t from, std::size_t limit) { return file.nextLineStop(from, limit); };
    if (scan.scanWith(nextStop, window, file.reach(), false) != UnquotedItemScan::Answer::Item) return false;
    item = std::string_view(reinterpret_cast<const char*>(window) + scan.first(), scan.last() - scan.first());
    file.moveTo(scan.next());
    return true;
}
[[gnu::always_inline]] inline bool takeItemInPlace(CharacterReader& reader, std::string_view& item) {
    const AnswerFile& file = reader.file();
    return takeItemInPlaceWith(reader, item,
                               [&file](std::size_t from, std::size_t limit) { return file.nextLineStop(from, limit); });
}

}  // namespace tallyvox::devices
