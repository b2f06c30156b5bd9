#!/usr/bin/env python3
"""Writes the program's icon and its two cursors, drawn from small
programs below, so that the repository holds no binary images.

make_images.py OUTDIR  ->  OUTDIR/talve.ico, OUTDIR/drag.cur, OUTDIR/nodrop.cur

The icon holds a 32 x 32 and a 16 x 16 image in 32-bit colour with an
alpha channel; the cursors are 32 x 32 monochrome images with a hot spot.
Both formats are a directory of entries followed by DIB images (a
BITMAPINFOHEADER of twice the height, the colour bits bottom-up, then the
1-bit AND mask)."""

import os
import struct
import sys

TRANSPARENT = None


def icon_pixels(size):
    """Two pages side by side, their lines grey, one pair of lines marked as
    differing (red on the left, green on the right)."""
    s = size / 32.0
    px = [[TRANSPARENT] * size for _ in range(size)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), max(int(y1 * s), int(y0 * s) + 1)):
            for x in range(int(x0 * s), max(int(x1 * s), int(x0 * s) + 1)):
                if 0 <= x < size and 0 <= y < size:
                    px[y][x] = colour

    black = (0, 0, 0)
    white = (255, 255, 255)
    grey = (128, 128, 128)
    for left in (2, 17):
        rect(left, 3, left + 13, 29, black)
        rect(left + 1, 4, left + 12, 28, white)
        for row in range(7, 27, 4):
            rect(left + 2, row, left + 11, row + 2, grey)
    rect(3, 15, 14, 17, (200, 0, 0))
    rect(18, 15, 29, 17, (0, 150, 0))
    return px


def icon_image(size):
    px = icon_pixels(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            p = px[y][x]
            colour += bytes((0, 0, 0, 0)) if p is None else bytes((p[2], p[1], p[0], 255))
    mask = mask_bits(size, lambda x, y: px[y][x] is None)
    return header + bytes(colour) + mask


def mask_bits(size, is_set):
    """Rows of 1-bit values, bottom-up, each padded to 32 bits."""
    out = bytearray()
    row_bytes = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = bytearray(row_bytes)
        for x in range(size):
            if is_set(x, y):
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def arrow_shape():
    """The standard pointer outline: (black body, white outline) as sets."""
    body = set()
    for y in range(0, 17):
        for x in range(0, y + 1):
            if x <= y * 0.62 + 0.5:
                body.add((x, y))
    for y in range(12, 22):
        for x in range(4 + (y - 12) // 3, 7 + (y - 12) // 3):
            body.add((x, y))
    outline = set()
    for (x, y) in body:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if (x + dx, y + dy) not in body and x + dx >= 0 and y + dy >= 0:
                    outline.add((x + dx, y + dy))
    return body, outline


def drag_cursor():
    """An arrow carrying a small box with a plus: a copy being dragged."""
    black, white = arrow_shape()
    black = {(x + 1, y + 1) for (x, y) in black}
    white = {(x + 1, y + 1) for (x, y) in white}
    for y in range(19, 30):
        for x in range(14, 25):
            edge = x in (14, 24) or y in (19, 29)
            plus = (x == 19 and 21 <= y <= 27) or (y == 24 and 16 <= x <= 22)
            (black if edge or plus else white).add((x, y))
            if edge or plus:
                white.discard((x, y))
            else:
                black.discard((x, y))
    return black, white, (1, 1)


def no_cursor():
    """A circle crossed by a slash: nothing can be dropped here."""
    black, white = set(), set()
    cx = cy = 15.5
    for y in range(32):
        for x in range(32):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            slash = abs((x - cx) - (y - cy)) < 2.6 and d < 12
            if 9.5 <= d <= 12.5 or slash:
                black.add((x, y))
            elif 12.5 < d <= 14 or (abs((x - cx) - (y - cy)) < 4 and d < 9.5):
                white.add((x, y))
    return black, white, (15, 15)


def cursor_image(black, white):
    size = 32
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    xor = mask_bits(size, lambda x, y: (x, y) in white)
    andmask = mask_bits(size, lambda x, y: (x, y) not in black and (x, y) not in white)
    return header + palette + xor + andmask


def write_directory(path, kind, entries):
    """entries: (width, height, colours, field1, field2, image bytes), where
    the fields are planes and bit count for icons, the hot spot for cursors."""
    out = bytearray(struct.pack('<HHH', 0, kind, len(entries)))
    offset = 6 + 16 * len(entries)
    for (w, h, colours, f1, f2, image) in entries:
        out += struct.pack('<BBBBHHII', w % 256, h % 256, colours, 0, f1, f2, len(image), offset)
        offset += len(image)
    for entry in entries:
        out += entry[5]
    with open(path, 'wb') as f:
        f.write(out)


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(outdir, exist_ok=True)
    write_directory(os.path.join(outdir, 'talve.ico'), 1,
                    [(32, 32, 0, 1, 32, icon_image(32)), (16, 16, 0, 1, 32, icon_image(16))])
    for name, (black, white, hot) in (('drag.cur', drag_cursor()), ('nodrop.cur', no_cursor())):
        write_directory(os.path.join(outdir, name), 2,
                        [(32, 32, 2, hot[0], hot[1], cursor_image(black, white))])


if __name__ == '__main__':
    main()
