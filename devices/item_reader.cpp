#include "devices/item_reader.hpp"

#include <new>
#include <span>
#include <string_view>

#include "failures/fatal_error.hpp"

namespace tallyvox::devices {
namespace {

constexpr std::uint8_t kBlank = kBlankByte;
constexpr std::uint8_t kTab = kTabByte;
constexpr std::uint8_t kLineFeed = kLineFeedByte;
constexpr std::uint8_t kCarriageReturn = kCarriageReturnByte;
constexpr std::uint8_t kComma = kCommaByte;
constexpr std::uint8_t kQuote = kQuoteByte;

// What ends the run of a quoted item's text.
using QuotedStops = platform::bytes::StopSet<kQuote, kNulByte, kEndMark>;

// The raw text of an item, gathered into the text that becomes its value. The
// opening quote of a quoted item is counted but not stored, so the value of a
// quoted item is the stored text as it stands.
class RawText {
public:
    explicit RawText(std::string& stored) : stored_(stored) { stored_.clear(); }
    void startQuoted() {
        quoted_ = true;
        makeRoom(1);
    }
    void append(std::span<const std::uint8_t> bytes) {
        if (bytes.empty()) return;
        makeRoom(bytes.size());
        stored_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void append(int byte) {
        makeRoom(1);
        stored_.push_back(static_cast<char>(byte));
    }
    // Turns the stored text into the value, in place.
    void makeValue();

private:
    void makeRoom(std::size_t more) const {
        const std::size_t withClosing = (quoted_ ? 1 : 0) + stored_.size() + more + 1;
        if (withClosing > kItemLimitCharacters) throw failures::FatalError(failures::message::kIllegalFunctionCall);
    }

    std::string& stored_;
    bool quoted_ = false;
};

// Leading blanks, tabs and line feeds are passed over; a double quote then takes
// the text up to the next one; otherwise trailing blanks (not tabs) go.
void RawText::makeValue() {
    if (quoted_) return;  // gathering stopped at the closing quote
    constexpr std::string_view kLeading = " \t\n";
    static_assert(kLeading[0] == kBlank && kLeading[1] == kTab && kLeading[2] == kLineFeed);
    const std::size_t first = stored_.find_first_not_of(kLeading);
    if (first == std::string::npos) {
        stored_.clear();
        return;
    }
    if (stored_[first] == char(kQuote)) {
        const std::size_t close = stored_.find(char(kQuote), first + 1);
        if (close != std::string::npos) stored_.resize(close);
        stored_.erase(0, first + 1);
        return;
    }
    stored_.resize(stored_.find_last_not_of(char(kBlank)) + 1);
    stored_.erase(0, first);
}

// After a carriage return that ended an item: a line feed directly after it belongs to it.
void takeLineEnd(CharacterReader& reader) {
    if (reader.readsKeyboard()) return;
    const int next = reader.take();
    if (next != kEnd && next != kLineFeed) reader.putBack(next);
}

// A line feed, every line feed directly after it and one carriage return after
// those are dropped; the item goes on.
void dropLineFeeds(CharacterReader& reader) {
    int next = reader.take();
    while (next == kLineFeed) next = reader.take();
    if (next != kEnd && next != kCarriageReturn) reader.putBack(next);
}

// Pre: the opening quote has been taken.
void gatherQuoted(CharacterReader& reader, RawText& raw) {
    raw.startQuoted();
    for (;;) {
        raw.append(reader.takeRunBefore(QuotedStops{}));
        const int next = reader.take();
        if (next == kEnd) return;
        if (next == kQuote) break;
        if (next != kNulByte) raw.append(next);  // a byte 26 of a character device is data
    }
    int next = reader.take();
    while (next == kBlank) next = reader.take();
    if (next == kEnd || next == kComma) return;
    if (next == kCarriageReturn) return takeLineEnd(reader);
    reader.putBack(next);  // begins the next item
}

// Pre: first is the first character of the item, neither a blank nor a quote.
void gatherUnquoted(CharacterReader& reader, int first, RawText& raw) {
    reader.putBack(first);
    for (;;) {
        raw.append(reader.takeLineRun());
        const int next = reader.take();
        if (next == kEnd) return;
        switch (lineStopOf(std::uint8_t(next))) {
            case LineStop::EndsLine: return takeLineEnd(reader);
            case LineStop::EndsItem: return;
            case LineStop::DropsLineFeeds: dropLineFeeds(reader); break;
            case LineStop::DropsByte: break;
            case LineStop::IsData: raw.append(next); break;  // a byte 26 of a character device is data
        }
    }
}

}  // namespace

void readItemFrom(CharacterReader& reader, std::string& value) {
    int first = reader.take();
    while (first == kBlank) first = reader.take();  // tabs are not skipped here
    if (first == kEnd) throw failures::FatalError(failures::message::kInputPastEndOfFile);
    try {
        RawText raw(value);
        if (first == kQuote)
            gatherQuoted(reader, raw);
        else
            gatherUnquoted(reader, first, raw);
        raw.makeValue();
    } catch (const std::bad_alloc&) {
        throw failures::FatalError(failures::message::kOutOfStringSpace);
    }
}

in_place::ReadOn in_place::readOn(CharacterReader& reader) {
    if (!reader.hasRoomForNextBlock()) return {false, false, 0};
    // The platform delivered nothing already: it is not asked again.
    if (!reader.file().hasData()) return {true, true, 0};
    const std::size_t positionBefore = reader.file().position();
    const bool ended = !reader.readNextBlock();
    return {true, ended, std::ptrdiff_t(reader.file().position()) - std::ptrdiff_t(positionBefore)};
}

}  // namespace tallyvox::devices
