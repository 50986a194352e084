#include "screen/line_entry.hpp"

#include "failures/fatal_error.hpp"
#include "screen/key_translation.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::screen {
namespace {

constexpr std::size_t kMaxEntryLength = 255;
constexpr std::uint8_t kEnter = 13, kBackspace = 8, kCtrlC = 3, kBlank = 32;

std::string trimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string readLineEntry(TextConsole& console) {
    CellScreen& cells = console.entryCells();
    const bool echo = console.entryEchoes();
    std::string entry;

    if (echo && cells.column() == kPastEndColumn) {
        // An entry that starts past the end of a row starts on the next one.
        cells.putGlyph(kBlank);
        cells.stepBack();
    }
    for (;;) {
        const platform::PcKey key = console.waitEntryKey(platform::CursorShape::Underline);
        // A key without a character (code 0, or 224 for a grey key) is never typed text.
        if (isCtrlBreak(key) || key.charCode == kCtrlC) throw failures::FatalError(failures::message::kBreak);
        if (!hasCharacterCode(key)) continue;
        if (key.charCode == kEnter) {
            if (echo) {
                cells.lineFeed();
                console.noteEntryChange();  // the line end may have scrolled the text window
            }
            return trimBlanks(entry);
        }
        if (key.charCode == kBackspace) {
            if (entry.empty()) continue;
            entry.pop_back();
            if (echo) {
                cells.stepBack();
                cells.putGlyph(kBlank);
                cells.stepBack();
            }
        } else if (key.charCode >= kBlank) {
            if (entry.size() >= kMaxEntryLength) {
                console.beep();
                continue;
            }
            entry += char(key.charCode);
            if (echo) cells.putGlyph(key.charCode);
        } else {
            continue;
        }
        if (echo) console.noteEntryChange();
    }
}

}  // namespace tallyvox::screen
