#!/usr/bin/env python3
"""Draws a terminal screen captured by `tmux capture-pane -p -e -N` as a PNG.

Every cell is drawn where it stood, in the colours it had, with the PC's own
palette and an 8x16 font (GNU Unifont, which has every code page 437 glyph in
that cell), so the picture is the real screen of a run, as a VGA text mode
would have shown it.

Usage: screen_to_png.py CAPTURE ROWS COLUMNS OUTPUT.png
"""

import re
import subprocess
import sys
import tempfile

CELL_WIDTH, CELL_HEIGHT, BASELINE = 8, 16, 14  # Unifont: 16 rows, 2 below the baseline
SCALE = 2
FONT = "/usr/share/fonts/opentype/unifont/unifont.otf"

# The sixteen colours of the PC's text modes, in the order of the terminal's
# colour numbers (SGR 30-37 and 90-97): black, red, green, brown, blue,
# magenta, cyan, light grey, then their bright forms.
PALETTE = [
    "#000000", "#AA0000", "#00AA00", "#AA5500", "#0000AA", "#AA00AA", "#00AAAA", "#AAAAAA",
    "#555555", "#FF5555", "#55FF55", "#FFFF55", "#5555FF", "#FF55FF", "#55FFFF", "#FFFFFF",
]
DEFAULT_FOREGROUND, DEFAULT_BACKGROUND = 7, 0

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


class Pen:
    def __init__(self):
        self.reset()

    def reset(self):
        self.foreground, self.background, self.reverse = DEFAULT_FOREGROUND, DEFAULT_BACKGROUND, False

    def apply(self, parameters):
        codes = [int(p) if p else 0 for p in re.split("[;:]", parameters)] if parameters else [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                self.reset()
            elif code == 7:
                self.reverse = True
            elif code == 27:
                self.reverse = False
            elif 30 <= code <= 37:
                self.foreground = code - 30
            elif 90 <= code <= 97:
                self.foreground = code - 90 + 8
            elif code == 39:
                self.foreground = DEFAULT_FOREGROUND
            elif 40 <= code <= 47:
                self.background = code - 40
            elif 100 <= code <= 107:
                self.background = code - 100 + 8
            elif code == 49:
                self.background = DEFAULT_BACKGROUND
            elif code in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                index = codes[i + 2] if codes[i + 2] < 16 else DEFAULT_FOREGROUND
                if code == 38:
                    self.foreground = index
                else:
                    self.background = index
                i += 2
            i += 1  # blink, bold and the rest do not change a still picture

    def colours(self):
        if self.reverse:
            return self.background, self.foreground
        return self.foreground, self.background


def read_cells(capture, rows, columns):
    blank = (" ", DEFAULT_FOREGROUND, DEFAULT_BACKGROUND)
    cells = [[blank] * columns for _ in range(rows)]
    pen = Pen()
    lines = capture.split("\n")
    for row in range(min(rows, len(lines))):
        column, position, line = 0, 0, lines[row]
        while position < len(line) and column < columns:
            match = SGR.match(line, position)
            if match:
                pen.apply(match.group(1))
                position = match.end()
                continue
            if line[position] == "\x1b":  # any other sequence tmux may leave: skip it
                end = re.compile(r"\x1b(\[[0-9;?]*[A-Za-z]|.)").match(line, position)
                position = end.end() if end else position + 1
                continue
            foreground, background = pen.colours()
            cells[row][column] = (line[position], foreground, background)
            column += 1
            position += 1
    return cells


def mvg_text(character):
    return character.replace("\\", "\\\\").replace("'", "\\'")


def drawing(cells, width, height):
    """An ImageMagick vector drawing: each cell's background, then its glyph."""
    out = [f"viewbox 0 0 {width} {height}", f"font '{FONT}'", f"font-size {CELL_HEIGHT}",
           "text-antialias 0", "stroke-antialias 0"]
    for row, line in enumerate(cells):
        for column, (_, _, background) in enumerate(line):
            x, y = column * CELL_WIDTH, row * CELL_HEIGHT
            out.append(f"fill '{PALETTE[background]}' rectangle {x},{y} {x + CELL_WIDTH - 1},{y + CELL_HEIGHT - 1}")
    for row, line in enumerate(cells):
        for column, (character, foreground, _) in enumerate(line):
            if character == " ":
                continue
            x, y = column * CELL_WIDTH, row * CELL_HEIGHT + BASELINE
            out.append(f"fill '{PALETTE[foreground]}' text {x},{y} '{mvg_text(character)}'")
    return "\n".join(out) + "\n"


def main():
    capture_path, rows, columns, output = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    with open(capture_path, encoding="utf-8") as capture:
        cells = read_cells(capture.read(), rows, columns)
    width, height = columns * CELL_WIDTH, rows * CELL_HEIGHT
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", encoding="utf-8") as mvg:
        mvg.write(drawing(cells, width, height))
        mvg.flush()
        subprocess.run(
            ["convert", f"MVG:{mvg.name}", "-filter", "point", "-resize", f"{SCALE * 100}%",
             "-strip", f"PNG8:{output}"],
            check=True)


if __name__ == "__main__":
    main()
