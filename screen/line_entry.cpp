/*
 * Edits one input line: keys from the console are turned into actions that change the text and the
 * index in it, and the echo then brings the cells and the screen cursor into step. This goes round
 * until a line is accepted or a fatal error is thrown; a refused line starts the entry again
 * empty. The echo has only relative moves, so the screen cursor must stand on the cell of the
 * index whenever a key is acted on.
 */
#include "screen/line_entry.hpp"

#include <algorithm>
#include <optional>

#include "failures/fatal_error.hpp"
#include "failures/message_table.hpp"
#include "screen/entry_echo.hpp"
#include "screen/entry_keys.hpp"
#include "screen/entry_text.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::screen {
namespace {

constexpr std::size_t kMaxEntryLength = 255;
constexpr std::size_t kMaxTypedAheadGroup = 16;
constexpr std::size_t kTabStop = 8;
constexpr char kBlank = ' ';

// Only ASCII letters and digits make words: codes above 127, such as accented letters, part words
// as blanks do.
constexpr bool isWordCharacter(char character) {
    return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
           (character >= 'a' && character <= 'z');
}

class LineEntry {
public:
    explicit LineEntry(TextConsole& console)
        : console_(console), echo_(console.entryCells(), console.entryEchoes()) {}

    std::string read();

private:
    struct Key {
        EntryAction action;
        std::uint8_t character;  // for a typed character
    };

    void start();
    Key nextKey();
    Key classify(const platform::PcKey& key) const;
    // Collects the typed-ahead group that begins with this character and places it.
    void typeAhead(char first);
    // Returns the accepted text, or nothing when the line was refused and the entry starts over.
    std::optional<std::string> act(const Key& key);

    void place(std::string_view group);
    void redraw(std::size_t firstChanged, std::size_t indexBefore, std::size_t lengthBefore);
    void moveLeftTo(std::size_t index);
    void moveRightTo(std::size_t index);
    void deleteAt(std::size_t at, std::size_t indexAfter);
    std::size_t startOfWordBefore() const;
    std::size_t startOfWordAfter() const;
    std::uint8_t characterAtIndex() const { return index_ < text_.size() ? std::uint8_t(text_[index_]) : kBlank; }
    [[noreturn]] void endWithCursorAtEnd(failures::MessageId id);
    void noteChange() {
        if (console_.entryEchoes()) console_.noteEntryChange();
    }

    TextConsole& console_;
    EntryEcho echo_;
    std::string text_;
    // From 0 to the length of the text; at the length it stands on the cell after the last
    // character.
    std::size_t index_ = 0;
    bool insert_ = false;
    std::optional<Key> aheadKey_;  // the key that ended a typed-ahead group, not yet acted on
};

std::string LineEntry::read() {
    for (;;) {
        start();
        for (;;) {
            const Key key = nextKey();
            if (key.action == EntryAction::Typed) {
                typeAhead(char(key.character));
                continue;
            }
            if (switchesInsertOff(key.action)) insert_ = false;
            if (auto accepted = act(key)) return *accepted;
            if (key.action == EntryAction::Accept) break;  // refused: the entry starts over below
        }
    }
}

void LineEntry::start() {
    text_.clear();
    index_ = 0;
    insert_ = false;
    // An entry that would start past the end of a row starts on the next one.
    echo_.settle(kBlank);
    noteChange();
}

LineEntry::Key LineEntry::classify(const platform::PcKey& key) const {
    // A zero byte of a redirected input comes with scan code 0 as well, which the key table would
    // take for Ctrl-Break; the character table ignores it.
    const EntryAction action =
        console_.entryReadsStandardInput() ? entryActionOfCharacter(key.charCode) : entryActionOfKey(key);
    return Key{action, key.charCode};
}

LineEntry::Key LineEntry::nextKey() {
    if (aheadKey_) {
        const Key key = *aheadKey_;
        aheadKey_.reset();
        return key;
    }
    const auto key = console_.waitEntryKey(insert_ ? platform::CursorShape::HalfBlock : platform::CursorShape::Underline);
    if (!key) endWithCursorAtEnd(failures::message::kInputPastEndOfFile);
    return classify(*key);
}

// Keys already waiting are placed and redrawn together, at most 16 at a time; further ones are
// left for the next round. A redirected input reports no waiting key, so there each group is one
// character.
void LineEntry::typeAhead(char first) {
    std::string group(1, first);
    while (group.size() < kMaxTypedAheadGroup) {
        const auto waiting = console_.takeWaitingEntryKey();
        if (!waiting) break;
        const Key key = classify(*waiting);
        if (key.action != EntryAction::Typed) {
            aheadKey_ = key;  // an editing key: the group is placed before it acts
            break;
        }
        group += char(key.character);
    }
    place(group);
}

std::optional<std::string> LineEntry::act(const Key& key) {
    switch (key.action) {
        case EntryAction::Accept: {
            echo_.lineEnd();
            std::optional<std::string> accepted = takeEntryText(text_);
            if (!accepted) {
                echo_.lineEnd();
                echo_.writeMessage(*failures::lookupMessage(failures::message::kRedoFromStart));
                echo_.lineEnd();
            }
            noteChange();
            return accepted;
        }
        case EntryAction::DeleteLeft:
            if (index_ > 0) deleteAt(index_ - 1, index_ - 1);
            else if (!text_.empty()) deleteAt(0, 0);  // at the start it deletes the character under the cursor
            break;
        case EntryAction::DeleteHere:
            if (index_ < text_.size()) deleteAt(index_, index_);
            break;
        // At index 5 this places 8 - 5 = 3 blanks, at index 8 a full 8. They go in as typed
        // characters do, so without insert mode they overwrite the text.
        case EntryAction::Tab: place(std::string(kTabStop - index_ % kTabStop, kBlank)); break;
        case EntryAction::ToggleInsert: insert_ = !insert_; break;
        case EntryAction::Left:
            if (index_ > 0) moveLeftTo(index_ - 1);
            break;
        case EntryAction::Right:
            if (index_ < text_.size()) moveRightTo(index_ + 1);
            else typeAhead(kBlank);  // at the end it adds a blank as a typed character
            break;
        case EntryAction::Home: moveLeftTo(0); break;
        case EntryAction::End: moveRightTo(text_.size()); break;
        case EntryAction::WordLeft: moveLeftTo(startOfWordBefore()); break;
        case EntryAction::WordRight: moveRightTo(startOfWordAfter()); break;
        case EntryAction::DeleteToEnd:
            if (index_ < text_.size()) {
                const std::size_t lengthBefore = text_.size();
                text_.resize(index_);
                redraw(index_, index_, lengthBefore);
            }
            break;
        case EntryAction::Erase: {
            const std::size_t indexBefore = index_, lengthBefore = text_.size();
            text_.clear();
            index_ = 0;
            redraw(0, indexBefore, lengthBefore);
            break;
        }
        case EntryAction::ToggleKeyLine: console_.setFunctionKeyLine(!console_.functionKeyLineOn()); break;
        case EntryAction::Break: endWithCursorAtEnd(failures::message::kBreak);
        case EntryAction::Beep: console_.beep(); break;
        case EntryAction::Typed:
        case EntryAction::Nothing:
        case EntryAction::Silent:
        case EntryAction::Ignored: break;
    }
    return std::nullopt;
}

void LineEntry::place(std::string_view group) {
    const std::size_t lengthBefore = text_.size();
    // Overwriting lengthens the text only by what runs past its end: a group of 2 at index 3 of
    // ABCD gives max(4, 5) = 5. The limit is tested before the text or the cells change, so a
    // refused group leaves both as they were.
    const std::size_t lengthAfter = insert_ ? lengthBefore + group.size() : std::max(lengthBefore, index_ + group.size());
    if (lengthAfter > kMaxEntryLength) {
        console_.beep();  // the whole group is refused
        return;
    }
    // In that example overwriting replaces min(2, 1) = 1 character, so XY turns ABCD into ABCXY.
    if (insert_) text_.insert(index_, group);
    else text_.replace(index_, std::min(group.size(), lengthBefore - index_), group);
    const std::size_t indexBefore = index_;
    index_ += group.size();
    redraw(indexBefore, indexBefore, lengthBefore);
}

void LineEntry::deleteAt(std::size_t at, std::size_t indexAfter) {
    const std::size_t indexBefore = index_, lengthBefore = text_.size();
    text_.erase(at, 1);
    index_ = indexAfter;
    redraw(at, indexBefore, lengthBefore);
}

// Pre: firstChanged <= indexBefore, and the screen cursor stands on the cell of indexBefore.
void LineEntry::redraw(std::size_t firstChanged, std::size_t indexBefore, std::size_t lengthBefore) {
    // Deleting B from ABCD with the cursor on C steps back 1, writes CD, blanks the 1 cell left
    // over, and then steps back 3 - 1 = 2 cells onto C.
    echo_.stepBack(indexBefore - firstChanged);
    echo_.write(std::string_view(text_).substr(firstChanged));
    if (text_.size() < lengthBefore) echo_.blankAhead(lengthBefore - text_.size());
    const std::size_t backToIndex = text_.size() - index_;
    // Only a cursor still right behind the last glyph written can be past column 80; a step back
    // makes settling needless.
    if (backToIndex == 0) echo_.settle(characterAtIndex());
    else echo_.stepBack(backToIndex);
    noteChange();
}

// Needs index <= index_: the difference is unsigned and would wrap to a huge count of steps.
void LineEntry::moveLeftTo(std::size_t index) {
    echo_.stepBack(index_ - index);
    index_ = index;
}

// The characters passed over are written again, which moves the screen cursor on.
void LineEntry::moveRightTo(std::size_t index) {
    echo_.write(std::string_view(text_).substr(index_, index - index_));
    // The index moves before settling, which needs the character at the new position: inside the
    // text that cell is rewritten with its own character, at the end with a blank.
    index_ = index;
    echo_.settle(characterAtIndex());
    noteChange();
}

// In "AB, CD" from index 6 the first loop skips nothing and the second stops at 4; from 4 the
// blank and the comma are skipped first, and the result is 0.
std::size_t LineEntry::startOfWordBefore() const {
    std::size_t at = index_;
    while (at > 0 && !isWordCharacter(text_[at - 1])) --at;
    while (at > 0 && isWordCharacter(text_[at - 1])) --at;
    return at;
}

// In "AB, CD" from index 0 the loops stop at 2 and then 4; from 4 the result is 6, the end of the
// text.
std::size_t LineEntry::startOfWordAfter() const {
    std::size_t at = index_;
    while (at < text_.size() && isWordCharacter(text_[at])) ++at;
    while (at < text_.size() && !isWordCharacter(text_[at])) ++at;
    return at;
}

// The rest of the text is passed over before the throw, so the cursor is left behind the whole
// entry and not inside it.
void LineEntry::endWithCursorAtEnd(failures::MessageId id) {
    moveRightTo(text_.size());
    throw failures::FatalError(id);
}

}  // namespace

std::string readLineEntry(TextConsole& console) { return LineEntry(console).read(); }

}  // namespace tallyvox::screen
