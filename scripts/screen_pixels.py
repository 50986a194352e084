#!/usr/bin/env python3
"""Reads a terminal window's screenshots of the empty form, pixel by pixel:
the colour depth the picture came in (by the colours of the frames, the field
and the backdrop: the VGA colours AA5500, AA0000, 00AA00 exactly are 24-bit
colour, their nearest of the 256 AF5F00, AF0000, 00AF00 are 256, anything else
the 16 palette colours of the terminal's theme; a theme of the VGA colours
reads as 24-bit, which it then looks like), and whether the cursor shows
in the empty answer file field: in the field's first cell, a row of pixels
that differs from the field's red, in either screenshot (the cursor may blink).

Usage: scripts/screen_pixels.py WINDOW_COLUMNS SHOT.png [SHOT.png...]
Prints one line: "depth=24-bit cursor=seen rows=2 colour=#FFFFFF" (rows: the
pixel rows of the first cell that differ from the red in most of their width;
colour: the commonest colour in them).
Reads the pictures through ImageMagick's convert (PPM), so it needs nothing else.
"""
import subprocess
import sys

VGA = {(0xAA, 0x55, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00)}
NEAREST_256 = {(0xAF, 0x5F, 0x00), (0xAF, 0x00, 0x00), (0x00, 0xAF, 0x00)}


def read_ppm(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6 <width> <height> <maxval> then the pixels.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at:at + width * height * 3]
    return width, height, pixels


def pixel(image, x, y):
    width, _, pixels = image
    at = (y * width + x) * 3
    return tuple(pixels[at:at + 3])


def reddish(colour):
    red, green, blue = colour
    return red >= 120 and green <= 80 and blue <= 80 and red - max(green, blue) >= 90


def depth_of(image):
    width, height, _ = image
    vga = nearest = 0
    for y in range(height):
        for x in range(width):
            colour = pixel(image, x, y)
            vga += colour in VGA
            nearest += colour in NEAREST_256
    # A cell's worth of pixels at least (antialiased lines blend their colours).
    if max(vga, nearest) < 50:
        return "16"
    return "24-bit" if vga > nearest else "256"


FIELD_CELLS = 20  # the answer file field, from column 56 of row 11


def field_of(image, cell_width):
    """The box of the empty field: the widest run of one reddish colour gives its
    right end and its rows; its first cell, where the cursor is, lies 20 cells
    left of that end, whatever the cursor covers of it."""
    width, height, _ = image
    best = None  # (length, y, x0, colour)
    for y in range(height):
        x = 0
        while x < width:
            colour = pixel(image, x, y)
            if not reddish(colour):
                x += 1
                continue
            start = x
            while x < width and pixel(image, x, y) == colour:
                x += 1
            if best is None or x - start > best[0]:
                best = (x - start, y, start, colour)
    if best is None:
        return None
    length, y, x0, colour = best
    middle = x0 + length // 2
    top = y
    while top > 0 and pixel(image, middle, top - 1) == colour:
        top -= 1
    bottom = y
    while bottom + 1 < height and pixel(image, middle, bottom + 1) == colour:
        bottom += 1
    right = x0 + length - 1
    left = max(0, right + 1 - FIELD_CELLS * cell_width)
    return left, top, right, bottom, colour


def cursor_rows(image, field, cell_width):
    """The rows of the first cell that differ from the red in most of their width, and their commonest colour."""
    left, top, _, bottom, colour = field
    rows, colours = 0, {}
    for y in range(top, bottom + 1):
        differing = [pixel(image, x, y) for x in range(left, left + cell_width) if pixel(image, x, y) != colour]
        if len(differing) * 2 >= cell_width:
            rows += 1
            for other in differing:
                colours[other] = colours.get(other, 0) + 1
    common = max(colours, key=colours.get) if colours else None
    return rows, common


def main():
    columns = int(sys.argv[1])
    images = [read_ppm(path) for path in sys.argv[2:]]
    depth = depth_of(images[0])
    most, drawn = 0, None
    for image in images:
        cell_width = max(1, image[0] // columns)
        field = field_of(image, cell_width)
        if field is None:
            continue
        rows, colour = cursor_rows(image, field, cell_width)
        if rows > most:
            most, drawn = rows, colour
    colour = "#%02X%02X%02X" % drawn if drawn else "-"
    print(f"depth={depth} cursor={'seen' if most > 0 else 'unseen'} rows={most} colour={colour}")


if __name__ == "__main__":
    main()
