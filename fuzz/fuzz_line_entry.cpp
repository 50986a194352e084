// Arbitrary key scripts typed into the line entry from any start cell. What
// holds for any script:
// - the entry ends as a plain model of its editing keys says: with the text
//   the model accepts (quote and comma rules included), with the break, or
//   waiting for more keys; so it never holds more than 255 characters;
// - the cells hold only what the echo can write (blanks, the typed
//   characters, "Redo from start"), every other character in the colours in force;
// - the cursor of every frame stays on the screen.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "failures/fatal_error.hpp"
#include "fuzz_input.hpp"
#include "screen/entry_keys.hpp"
#include "support/console_fixture.hpp"

namespace {

using tallyvox::fuzzing::FuzzInput;
using tallyvox::fuzzing::fail;
using tallyvox::platform::PcKey;
using tallyvox::screen::EntryAction;

constexpr std::size_t kLongest = 255;
constexpr std::size_t kGroup = 16;
const std::string kRedo = "Redo from start";

// The keys that are no typed character: control codes and keys without one.
constexpr PcKey kSpecialKeys[32] = {
    {13, 28}, {8, 14},  {9, 15},  {18, 19}, {29, 27}, {28, 43}, {11, 37}, {14, 49},
    {2, 48},  {6, 33},  {5, 18},  {27, 1},  {21, 22}, {10, 36}, {20, 20}, {7, 34},
    {1, 30},  {4, 32},  {15, 24}, {0, 83},  {0, 82},  {0, 75},  {0, 77},  {0, 71},
    {0, 79},  {0, 115}, {0, 116}, {0, 117}, {0, 72},  {0, 59},  {3, 46},  {224, 72},
};

bool isWordCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text an accepted line gives, or nothing when it is refused.
std::optional<std::string> plainText(const std::string& line) {
    std::size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\n')) ++at;
    std::string text;
    if (at < line.size() && line[at] == '"') {
        for (++at; at < line.size() && line[at] != '"'; ++at) text += line[at];
        if (at < line.size()) ++at;  // the closing quote
        for (; at < line.size(); ++at)
            if (line[at] != ' ') return std::nullopt;
        return text;
    }
    for (; at < line.size(); ++at) {
        if (line[at] == ',') return std::nullopt;
        text += line[at];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

struct Ending {
    enum Kind { Accepted, Break, NeedsMoreKeys } kind;
    std::string text;
    bool operator==(const Ending&) const = default;
};

// The editing keys on a plain string.
Ending plainModel(const std::vector<PcKey>& keys) {
    std::string entry;
    std::size_t index = 0;
    bool insert = false;
    const auto place = [&](const std::string& group) {
        const std::size_t after = insert ? entry.size() + group.size() : std::max(entry.size(), index + group.size());
        if (after > kLongest) return;  // refused whole
        if (insert) entry.insert(index, group);
        else entry.replace(index, std::min(group.size(), entry.size() - index), group);
        index += group.size();
    };
    for (std::size_t k = 0; k < keys.size();) {
        const EntryAction action = tallyvox::screen::entryActionOfKey(keys[k]);
        if (tallyvox::screen::switchesInsertOff(action)) insert = false;
        // A typed character begins a typed-ahead group; so does Right at the end, with a blank.
        if (action == EntryAction::Typed || (action == EntryAction::Right && index >= entry.size())) {
            std::string group(1, action == EntryAction::Typed ? char(keys[k].charCode) : ' ');
            ++k;
            while (group.size() < kGroup && k < keys.size() && tallyvox::screen::entryActionOfKey(keys[k]) == EntryAction::Typed)
                group += char(keys[k++].charCode);
            place(group);
            continue;
        }
        ++k;
        switch (action) {
            case EntryAction::Accept:
                if (auto text = plainText(entry)) return {Ending::Accepted, *text};
                entry.clear(), index = 0, insert = false;
                break;
            case EntryAction::DeleteLeft:
                if (index > 0) entry.erase(--index, 1);
                else if (!entry.empty()) entry.erase(0, 1);
                break;
            case EntryAction::DeleteHere:
                if (index < entry.size()) entry.erase(index, 1);
                break;
            case EntryAction::Tab: place(std::string(8 - index % 8, ' ')); break;
            case EntryAction::ToggleInsert: insert = !insert; break;
            case EntryAction::Left:
                if (index > 0) --index;
                break;
            case EntryAction::Right: ++index; break;
            case EntryAction::Home: index = 0; break;
            case EntryAction::End: index = entry.size(); break;
            case EntryAction::WordLeft:
                while (index > 0 && !isWordCharacter(entry[index - 1])) --index;
                while (index > 0 && isWordCharacter(entry[index - 1])) --index;
                break;
            case EntryAction::WordRight:
                while (index < entry.size() && isWordCharacter(entry[index])) ++index;
                while (index < entry.size() && !isWordCharacter(entry[index])) ++index;
                break;
            case EntryAction::DeleteToEnd: entry.resize(index); break;
            case EntryAction::Erase: entry.clear(), index = 0; break;
            case EntryAction::Break: return {Ending::Break, {}};
            default: break;
        }
    }
    return {Ending::NeedsMoreKeys, {}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput input(data, size);
    const int row = 1 + int(input.below(24));
    const int column = 1 + int(input.below(80));
    const int foreground = int(input.below(16)), background = int(input.below(8));
    std::vector<PcKey> keys;
    std::set<int> typed;
    while (!input.empty() && keys.size() < 4000) {
        const std::uint8_t choice = input.byte();
        const PcKey key = choice < 0xE0 ? PcKey{std::uint8_t(choice + 32), 0} : kSpecialKeys[choice - 0xE0];
        keys.push_back(key);
        if (key.charCode != 0) typed.insert(key.charCode);
    }

    tallyvox::testing::ConsoleOnSim at;
    at.console.setColors(foreground, background);
    at.console.moveCursor(row, column);
    for (const PcKey key : keys) at.sim.keyboard_.press(key);
    Ending got{Ending::NeedsMoreKeys, {}};
    try {
        got = {Ending::Accepted, at.console.readEntry()};
    } catch (const tallyvox::failures::FatalError& error) {
        if (error.id() != tallyvox::failures::message::kBreak) fail("a failure other than the break");
        got = {Ending::Break, {}};
    } catch (const tallyvox::platform::sim::SimStuck&) {
        // Waits for a key the script does not have.
    }
    if (got.text.size() > kLongest) fail("an entry longer than 255");
    if (got != plainModel(keys)) fail("the entry ends otherwise than the plain model");

    const std::uint8_t colour = std::uint8_t(background << 4 | foreground);
    for (int r = 1; r <= 24; ++r) {
        for (int c = 1; c <= 80; ++c) {
            const auto cell = at.console.cells().cell(r, c);
            if (cell.code == ' ') continue;
            if (!typed.contains(cell.code) && kRedo.find(char(cell.code)) == std::string::npos)
                fail("a cell holds what the echo cannot write");
            if (cell.colour != colour) fail("a character in other colours than those in force");
        }
    }
    for (const auto& frame : at.sim.display_.frames)
        if (frame.cursorRow < 1 || frame.cursorRow > 25 || frame.cursorColumn < 1 || frame.cursorColumn > 80)
            fail("the cursor off the screen");
    return 0;
}
