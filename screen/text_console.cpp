#include "screen/text_console.hpp"

#include <algorithm>
#include <utility>

#include "failures/call_site.hpp"
#include "failures/fatal_error.hpp"
#include "screen/key_translation.hpp"
#include "screen/line_entry.hpp"
#include "screen/lowest_byte.hpp"
#include "screen/number_text.hpp"

namespace tallyvox::screen {
namespace {

constexpr int kLastRow = platform::kScreenRows;
constexpr int kOutputWidth = 80;  // of a redirected standard output, for the new-row test
constexpr std::uint8_t kOutputLineEnd[] = {13, 10};  // a redirected standard output's line end

[[noreturn]] void illegalFunctionCall() { throw failures::FatalError(failures::message::kIllegalFunctionCall); }

// Row 25 with the function-key numbers: 1 to 9 every eight columns, 10 at columns 73 and 74.
std::string functionKeyRow() {
    std::string row(platform::kScreenColumns, ' ');
    for (int key = 1; key <= 9; ++key) row[std::size_t((key - 1) * 8)] = char('0' + key);
    row[72] = '1';
    row[73] = '0';
    return row;
}

}  // namespace

TextConsole::TextConsole(platform::Platform& platform, ConsoleRouting routing)
    : platform_(platform),
      streams_(platform.streams()),
      routing_(routing),
      screen_(*this),
      tones_(platform.toneTimer(), platform.speaker()),
      pacer_(platform.display(), platform.clock()) {}

void TextConsole::noteChange() { pacer_.changed(screen_.frame()); }

void TextConsole::presentNow() {
    streams_.flushOutput();
    pacer_.presentNow(screen_.frame());
}

void TextConsole::clearScreen() {
    ++stateVersion_;
    screen_.clear();  // writes the function-key line instead of blanking row 25 while it is on
    noteChange();
}

void TextConsole::moveCursor(int row, int column, std::source_location site) {
    failures::atCallSite(site, [&] {
        ++stateVersion_;
        const int lastRow = functionKeyLine_ ? kLastRow - 1 : kLastRow;
        if (row < 1 || row > lastRow || column < 1 || column > platform::kScreenColumns) illegalFunctionCall();
        screen_.moveCursor(row, column);
    });
}

void TextConsole::setColors(int foreground, int background, std::source_location site) {
    failures::atCallSite(site, [&] {
        ++stateVersion_;
        if (foreground < 0 || foreground > 31 || background < 0 || background > 15) illegalFunctionCall();
        screen_.setColour(colourByte(foreground, background));
    });
}

void TextConsole::writeText(std::string_view text) {
    ++stateVersion_;
    if (!routing_.outputIsConsole) {
        writeToStandardOutput(text);
        pacer_.unshownWrite();
        return;
    }
    // A write that leaves every cell as it was is no change: the searching text
    // after every item read costs a comparison and presents nothing.
    if (screen_.writeText(text)) noteChange();
    else noteWorkWithoutChange();
}

void TextConsole::endLine() {
    ++stateVersion_;
    if (!routing_.outputIsConsole) {
        streams_.writeOutput(kOutputLineEnd);
        outputColumn_ = 1;
        if (std::exchange(repeatable_.textPending, false)) {
            repeatable_.line.assign(repeatable_.text).append("\r\n");
            repeatable_.version = stateVersion_;
        }
        return;
    }
    // Only a line end that scrolls changes the cells; the others move the cursor alone.
    const bool scrolls = screen_.row() >= kTextWindowBottomRow;
    screen_.lineFeed();
    if (scrolls) noteChange();
}

void TextConsole::writeNumber(float value, std::source_location site) {
    failures::atCallSite(site, [&] { writeText(numberText(value)); });
}

std::string TextConsole::charText(int code, std::source_location site) {
    return failures::atCallSite(site, [&] {
        if (code < 0 || code > 255) illegalFunctionCall();
        return std::string(1, char(code));
    });
}

std::string TextConsole::blankText(int count, std::source_location site) {
    return failures::atCallSite(site, [&] {
        if (count < 0 || count > 32767) illegalFunctionCall();
        return std::string(std::size_t(count), ' ');
    });
}

bool TextConsole::repeatLine() {
    if (routing_.outputIsConsole || stateVersion_ != repeatable_.version) return false;
    // The output column is 1 again after the line end, so the same bytes go out.
    streams_.writeOutput(std::span(reinterpret_cast<const std::uint8_t*>(repeatable_.line.data()), repeatable_.line.size()));
    return true;
}

void TextConsole::writeToStandardOutput(std::string_view text) {
    repeatable_.textPending = false;
    if (text.empty()) return;
    const int length = int(text.size());
    if (length > kOutputWidth + 1 - outputColumn_ && outputColumn_ != 1) {
        streams_.writeOutput(kOutputLineEnd);
        outputColumn_ = 1;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The common case, a text with no code that moves the column its own way
    // (9 to 13), goes out as it is. Most texts have no code below 14 at all,
    // which one pass of minimums, many bytes at a time, tells.
    if (lowestByte(bytes, text.size()) >= 14 || std::none_of(bytes, bytes + length, [](std::uint8_t code) { return code >= 9 && code <= 13; })) {
        streams_.writeOutput(std::span(bytes, text.size()));
        if (outputColumn_ == 1 && length <= kOutputWidth) {
            repeatable_.text.assign(text);
            repeatable_.textPending = true;
        }
        outputColumn_ += length;
        return;
    }
    std::string& out = outputBytes_;  // kept, so a write of an item allocates nothing
    out.clear();
    for (const char character : text) {
        switch (std::uint8_t(character)) {
            case 10:
            case 13:
                out += "\r\n";
                outputColumn_ = 1;
                break;
            case 11:
            case 12:
                out += character;
                outputColumn_ = 1;
                break;
            case 9:
                out += character;
                outputColumn_ = (outputColumn_ - 1) / 8 * 8 + 9;
                break;
            default:
                out += character;
                ++outputColumn_;
                break;
        }
    }
    streams_.writeOutput(std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()));
}

void TextConsole::playTone(int frequencyHz, float durationTicks, std::source_location site) {
    failures::atCallSite(site, [&] { tones_.play(frequencyHz, durationTicks); });
}

void TextConsole::stopTones() { tones_.stop(); }

void TextConsole::beep() {
    tones_.waitUntilSilent();
    platform_.display().ringBell();
}

std::string TextConsole::pollKey() {
    if (!routing_.inputIsConsole) {
        const platform::InputByte input = readInputByte(false);
        if (input.status == platform::InputStatus::End) throw failures::InputEnded();
        if (input.status == platform::InputStatus::NoneYet) {
            pacer_.pollFoundNothing(screen_.frame());
            return {};
        }
        pacer_.pollFoundKey();
        return std::string(1, char(input.byte));
    }
    platform::Keyboard& keyboard = platform_.keyboard();
    while (const auto key = keyboard.takeKey()) {
        if (isCtrlBreak(*key)) continue;  // Ctrl-Break is passed over: look again
        if (auto text = keyText(*key)) {
            pacer_.pollFoundKey();
            return *text;
        }
        break;  // an extended key the console does not know is removed and not reported
    }
    // No key will ever come: the run ends as it does when an entry meets the lost keyboard.
    if (keyboard.lost()) throw failures::FatalError(failures::message::kBreak);
    pacer_.pollFoundNothing(screen_.frame());
    return {};
}

platform::InputByte TextConsole::readInputByte(bool wait) {
    if (heldInput_) {
        const platform::InputByte held = *heldInput_;
        heldInput_.reset();
        return held;
    }
    return streams_.readInputByte(wait);
}

std::optional<platform::PcKey> TextConsole::waitEntryKey(platform::CursorShape shape) {
    ++stateVersion_;
    pacer_.pollFoundKey();
    if (!routing_.inputIsConsole) {
        presentNow();
        const platform::InputByte input = readInputByte(true);
        if (input.status != platform::InputStatus::Byte) return std::nullopt;
        if (input.byte == '\r') {
            // Only a line feed already there is taken: a slower writer's next byte is not waited for.
            const platform::InputByte next = readInputByte(false);
            const bool lineFeed = next.status == platform::InputStatus::Byte && next.byte == '\n';
            if (next.status != platform::InputStatus::NoneYet && !lineFeed) heldInput_ = next;
        }
        return platform::PcKey{input.byte, 0, false};
    }
    screen_.setCursorShape(shape);
    pacer_.invalidate();
    presentNow();
    const platform::PcKey key = platform_.keyboard().waitKey();
    screen_.setCursorShape(platform::CursorShape::Hidden);
    pacer_.invalidate();
    return key;
}

std::optional<platform::PcKey> TextConsole::takeWaitingEntryKey() {
    if (!routing_.inputIsConsole) return std::nullopt;
    return platform_.keyboard().takeKey();
}

std::string TextConsole::readEntry(std::source_location site) {
    ++stateVersion_;
    return failures::atCallSite(site, [&] { return readLineEntry(*this); });
}

void TextConsole::flushKeys() { platform_.keyboard().flush(); }

void TextConsole::setFunctionKeyLine(bool on) {
    ++stateVersion_;
    functionKeyLine_ = on;
    screen_.fillBottomRow(on ? functionKeyRow() : std::string(platform::kScreenColumns, ' '));
    screen_.setClearedBottomRow(on ? functionKeyRow() : std::string());
    noteChange();
}

void TextConsole::writeTeletype(std::string_view text) {
    ++stateVersion_;
    if (!routing_.outputIsConsole) {
        streams_.writeOutput(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        return;
    }
    platform::Frame& frame = screen_.frame();
    int row = screen_.row();
    int column = std::min(screen_.column(), int(platform::kScreenColumns));
    const auto nextRow = [&] {
        if (row < kLastRow) {
            ++row;
            return;
        }
        // The teletype scrolls the whole screen, row 25 included.
        const std::uint8_t fill = frame.cells[row - 1][column - 1].colour;
        std::move(frame.cells.begin() + 1, frame.cells.end(), frame.cells.begin());
        frame.cells.back().fill(platform::Cell{32, fill});
    };
    for (const char character : text) {
        switch (std::uint8_t(character)) {
            case 7: beep(); break;
            case 8:
                if (column > 1) --column;
                break;
            case 10: nextRow(); break;
            case 13: column = 1; break;
            default:
                frame.cells[row - 1][column - 1].code = std::uint8_t(character);
                if (++column > platform::kScreenColumns) {
                    column = 1;
                    nextRow();
                }
                break;
        }
    }
    screen_.moveCursor(row, column);
    noteChange();
}

void TextConsole::restoreConsole() {
    ++stateVersion_;
    if (functionKeyLine_) setFunctionKeyLine(false);
    screen_.setCursorShape(platform::CursorShape::AsFound);
    pacer_.invalidate();
    presentNow();
}

}  // namespace tallyvox::screen
