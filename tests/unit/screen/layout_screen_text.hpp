// The readable form of a whole screen for the golden files: 25 lines of
// glyphs (UTF-8), then 25 lines with one character a cell for its colour
// byte, with a key that names the byte of each character. Also a console on
// the simulated platform with the layout, as the tests of the layout use it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/sim_platform.hpp"
#include "support/console_fixture.hpp"
#include "screen/screen_layout.hpp"
#include "screen/text_console.hpp"

namespace tallyvox::screen::testing {

using ScreenCells = decltype(platform::Frame::cells);

inline constexpr int kRows = platform::kScreenRows;
inline constexpr int kColumns = platform::kScreenColumns;

// The code page 437 glyphs the layout and the typed entries use, beyond
// printable ASCII, which stands for itself.
struct GlyphName {
    std::uint8_t code;
    const char* utf8;
};
inline constexpr GlyphName kGlyphs[] = {
    {176, "░"}, {177, "▒"}, {179, "│"}, {184, "╕"}, {190, "╛"}, {191, "┐"}, {192, "└"},
    {196, "─"}, {205, "═"}, {212, "╘"}, {213, "╒"}, {217, "┘"}, {218, "┌"}, {219, "█"},
};

inline std::string glyphOf(std::uint8_t code) {
    if (code >= 32 && code < 127) return std::string(1, char(code));
    for (const GlyphName& glyph : kGlyphs)
        if (glyph.code == code) return glyph.utf8;
    throw std::logic_error("no glyph in the test table for code " + std::to_string(code));
}

// Cuts a UTF-8 line into its characters, each as its own string.
inline std::vector<std::string> utf8Characters(const std::string& line) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < line.size();) {
        const auto lead = std::uint8_t(line[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        characters.push_back(line.substr(i, length));
        i += length;
    }
    return characters;
}

inline std::uint8_t codeOfGlyph(const std::string& glyph) {
    if (glyph.size() == 1 && glyph[0] >= 32 && glyph[0] < 127) return std::uint8_t(glyph[0]);
    for (const GlyphName& name : kGlyphs)
        if (glyph == name.utf8) return name.code;
    throw std::logic_error("unknown glyph '" + glyph + "' in a golden file");
}

// Colour bytes below 16 are shown as their hex digit; the others get letters from a on, in byte order.
inline std::map<std::uint8_t, char> colourKeyFor(const ScreenCells& cells) {
    std::map<std::uint8_t, char> key;
    for (const auto& row : cells)
        for (const platform::Cell& cell : row) key[cell.colour] = 0;
    char nextLetter = 'a';
    for (auto& [colour, character] : key) character = colour < 16 ? "0123456789ABCDEF"[colour] : nextLetter++;
    return key;
}

inline std::string renderScreen(const ScreenCells& cells) {
    std::ostringstream out;
    out << "glyphs\n";
    for (const auto& row : cells) {
        for (const platform::Cell& cell : row) out << glyphOf(cell.code);
        out << '\n';
    }
    const auto key = colourKeyFor(cells);
    out << "colours, key:";
    for (const auto& [colour, character] : key) {
        char pair[8];
        std::snprintf(pair, sizeof pair, " %c=%02X", character, colour);
        out << pair;
    }
    out << '\n';
    for (const auto& row : cells) {
        for (const platform::Cell& cell : row) out << key.at(cell.colour);
        out << '\n';
    }
    return out.str();
}

inline ScreenCells parseScreen(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() != 2 + 2 * kRows || lines[0] != "glyphs") throw std::logic_error("not a screen file");

    std::map<char, std::uint8_t> key;
    std::istringstream keyLine(lines[1 + kRows]);
    std::string word;
    keyLine >> word >> word;
    if (word != "key:") throw std::logic_error("no colour key in the screen file");
    while (keyLine >> word) {
        if (word.size() != 4 || word[1] != '=') throw std::logic_error("bad colour key entry " + word);
        key[word[0]] = std::uint8_t(std::stoi(word.substr(2), nullptr, 16));
    }

    ScreenCells cells{};
    for (int row = 0; row < kRows; ++row) {
        const auto glyphs = utf8Characters(lines[std::size_t(1 + row)]);
        const std::string& colours = lines[std::size_t(2 + kRows + row)];
        if (glyphs.size() != kColumns || colours.size() != kColumns)
            throw std::logic_error("row " + std::to_string(row + 1) + " is not 80 cells wide");
        for (int column = 0; column < kColumns; ++column)
            cells[row][column] = platform::Cell{codeOfGlyph(glyphs[std::size_t(column)]), key.at(colours[column])};
    }
    return cells;
}

inline std::string fixturePath(const std::string& name) { return std::string(TALLYVOX_FIXTURES_DIR) + "/" + name; }

inline ScreenCells readGoldenScreen(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    if (!in) throw std::logic_error("cannot read " + fixturePath(name));
    std::ostringstream text;
    text << in.rdbuf();
    return parseScreen(text.str());
}

// Every cell that differs, by position, code and colour byte (at most a few dozen listed).
inline ::testing::AssertionResult sameCells(const ScreenCells& expected, const ScreenCells& actual) {
    std::ostringstream differences;
    int count = 0;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            const platform::Cell& e = expected[row][column];
            const platform::Cell& a = actual[row][column];
            if (e == a) continue;
            if (++count <= 40)
                differences << "\n  (" << row + 1 << ", " << column + 1 << "): expected code " << int(e.code)
                            << " colour " << int(e.colour) << ", got code " << int(a.code) << " colour "
                            << int(a.colour);
        }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:" << differences.str();
}

// Compares with the golden file; with TALLYVOX_UPDATE_GOLDEN set, writes it instead
// (to be checked by eye against the picture before it is committed).
inline ::testing::AssertionResult matchesGoldenScreen(const std::string& name, const ScreenCells& actual) {
    if (std::getenv("TALLYVOX_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(fixturePath(name), std::ios::binary) << renderScreen(actual);
        return ::testing::AssertionSuccess() << "written";
    }
    return sameCells(readGoldenScreen(name), actual) << "\nthe screen now:\n" << renderScreen(actual);
}

// The clock of the golden screens: 14:37:59.62 shows as 14:38.
inline constexpr platform::LocalTime kFixedClock{1991, 12, 25, 14, 37, 59, 62};

// The simulated machine, set up before the console is built on it.
inline ScreenCells cellsOf(const CellScreen& screen) {
    ScreenCells cells{};
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column) cells[row - 1][column - 1] = screen.cell(row, column);
    return cells;
}

// A cleared console on the simulated platform, with the layout on it.
// A standard output that is not the console takes the written texts instead of the screen.
struct LayoutBench : tallyvox::testing::ConsoleOnSim {
    explicit LayoutBench(bool outputIsConsole = true)
        : ConsoleOnSim(ConsoleRouting{true, outputIsConsole}, outputIsConsole ? Output::console : Output::redirected) {
        sim.clock_.now = kFixedClock;
    }

    // Types the keys and takes one entry at (row, column), as the driver does.
    std::string takeEntry(int row, int column, std::string_view keys, bool setsColours = true) {
        sim.keyboard_.type(keys);
        console.moveCursor(row, column);
        if (setsColours) console.setColors(15, 4);
        return console.readEntry();
    }

    ScreenCells cells() const { return cellsOf(console.cells()); }
    int cursorRow() const { return console.cells().row(); }
    int cursorColumn() const { return console.cells().column(); }  // 81: past the end of the row
    std::uint8_t colourInForce() const { return console.cells().colour(); }

    ScreenLayout layout{console, sim.clock()};
};

}  // namespace tallyvox::screen::testing
