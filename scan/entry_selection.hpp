// The selection of the answer file's entries, one loop for every run that
// selects: the form's scan and the report for scripts pick the same entries.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "devices/answer_file_channel.hpp"
#include "devices/item_reader.hpp"
#include "scan/date_key.hpp"

namespace tallyvox::scan {

inline constexpr std::string_view kFromPrefix = "From:";

// Compared in place, letters with their case: this runs for every item of the
// file, so the first four characters are compared as one word (a call of the
// library's memcmp would cost more than the compare).
inline bool beginsWithFrom(std::string_view item) {
    static_assert(kFromPrefix.size() == 5);
    if (item.size() < kFromPrefix.size()) return false;
    std::uint32_t head = 0, wanted = 0;
    std::memcpy(&head, item.data(), sizeof head);
    std::memcpy(&wanted, kFromPrefix.data(), sizeof wanted);
    return head == wanted && item[4] == kFromPrefix[4];
}

// How the selection goes through the items that are not entries.
enum class ItemPassing {
    ReadEveryItem,     // each is read, and noted
    PassOver,          // a disk file's are passed over unread where they cannot begin with "From:"
    PassOverCounting,  // the same, a window at a time, counting them for notePassed
};

// Reads the open channel to its end and hands every entry dated on or after
// scanKey to takeEntry(fromLine, dateLine) in file order: the same entries and
// failure at the same point whichever the passing. noteItem() runs after each
// item read at the top of the loop (not an entry's date line), notePassed(n) after n items passed
// over. fromLine holds the from line when takeEntry runs; the views stay valid until the next
// read. A failure leaves by FatalError, marked with its read.
template <class NoteItem, class NotePassed, class TakeEntry>
void selectEntries(devices::AnswerFileChannel& channel, int number, const DateKey& scanKey, std::string& fromLine,
                   ItemPassing passing, NoteItem&& noteItem, NotePassed&& notePassed, TakeEntry&& takeEntry) {
    if (passing != ItemPassing::ReadEveryItem) channel.passOverItems(number, kFromPrefix);
    const ScanFromKey scanFrom(scanKey);
    for (;;) {
        if (passing == ItemPassing::PassOver) channel.passOverItemsAhead(number);
        if (passing == ItemPassing::PassOverCounting) notePassed(channel.passOverItemsOfWindow(number));
        if (channel.atEnd(number) != 0) return;
        const std::string_view candidate = channel.readItemView(number);
        noteItem();
        if (!beginsWithFrom(candidate)) continue;
        const std::source_location keepSite = std::source_location::current();  // of a failed copy of the from line
        // The date line is read without an end test: a From: item last in the file fails here.
        const std::source_location dateSite = std::source_location::current();
        // Most date lines lie whole in the window: read so, nothing moves what
        // the candidate shows, and it is copied only for an entry taken. Else
        // it is copied first, as the read may move it.
        std::string_view dateLine;
        const bool inWindow = channel.readItemViewInWindow(number, dateLine);
        if (!inWindow) {
            devices::keepItem(candidate, fromLine, keepSite);
            dateLine = channel.readItemView(number, dateSite);
        }
        if (!scanFrom.admits(dateLine)) continue;
        if (inWindow) devices::keepItem(candidate, fromLine, keepSite);
        takeEntry(std::string_view(fromLine), dateLine);
    }
}

// The same for a reader that notes only the items it reads.
template <class NoteItem, class TakeEntry>
void selectEntries(devices::AnswerFileChannel& channel, int number, const DateKey& scanKey, std::string& fromLine,
                   ItemPassing passing, NoteItem&& noteItem, TakeEntry&& takeEntry) {
    selectEntries(channel, number, scanKey, fromLine, passing, noteItem, [](std::uint64_t) {}, takeEntry);
}

}  // namespace tallyvox::scan
