#!/usr/bin/python3
"""Writes quarrin.ico, the application icon: a red square with a translucent blue square laid
over its lower right corner, so the overlap shows the two colours mixed. Two images, 32 x 32 and
16 x 16, each 16 colours from the standard 16-colour palette, outside the squares transparent.

It also writes the icon that the desktop shows in its menus, the same pictures as PNG files in
the sizes a desktop icon theme asks for: icons/16x16/quarrin.png and icons/32x32/quarrin.png are
the two images of quarrin.ico, icons/48x48/quarrin.png the same drawing one size up.

Deterministic: running it again gives the same bytes. Needs python3-png (pypng) for the PNGs.
Usage: make_icon.py [output folder]   (default: the folder of this script)
"""

import os
import struct
import sys

import png

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, NAVY, PURPLE, RED, BLUE = 0, 4, 5, 9, 12
TRANSPARENT = None


class Square:
    def __init__(self, left, top, size):
        self.left, self.top = left, top
        self.right, self.bottom = left + size - 1, top + size - 1

    def contains(self, x, y):
        return self.left <= x <= self.right and self.top <= y <= self.bottom

    def on_border(self, x, y):
        return self.contains(x, y) and (x in (self.left, self.right) or
                                        y in (self.top, self.bottom))


def picture(size, red, blue):
    """Rows top first, each a list of palette indices or TRANSPARENT.

    The blue square lies on top and lets half of what is under it through: red under blue
    becomes purple, the red square's black outline under blue becomes navy. Its own outline is
    opaque black."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if blue.contains(x, y):
                if blue.on_border(x, y):
                    row.append(BLACK)
                elif red.contains(x, y):
                    row.append(NAVY if red.on_border(x, y) else PURPLE)
                else:
                    row.append(BLUE)
            elif red.contains(x, y):
                row.append(BLACK if red.on_border(x, y) else RED)
            else:
                row.append(TRANSPARENT)
        rows.append(row)
    return rows


def row_bytes(width, bits):
    """A bitmap row is padded to a multiple of 4 bytes."""
    return (width * bits + 31) // 32 * 4


def icon_image(rows):
    """One icon image: BITMAPINFOHEADER with the height doubled (colour bits and mask), the
    palette, the 4-bit colour bits and the 1-bit AND mask, both bottom row first."""
    height, width = len(rows), len(rows[0])
    xor_stride, and_stride = row_bytes(width, 4), row_bytes(width, 1)
    xor_bits, and_bits = bytearray(), bytearray()
    for row in reversed(rows):
        line = bytearray(xor_stride)
        mask = bytearray(and_stride)
        for x, index in enumerate(row):
            if index is TRANSPARENT:
                mask[x // 8] |= 0x80 >> (x % 8)
                index = BLACK  # a transparent pixel keeps the screen as it is: colour 0 XOR
            line[x // 2] |= index << (4 if x % 2 == 0 else 0)
        xor_bits += line
        and_bits += mask
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0,
                         len(xor_bits) + len(and_bits), 0, 0, 0, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + bytes(xor_bits) + bytes(and_bits)


def icon_file(pictures):
    """ICONDIR, one 16-byte ICONDIRENTRY per image, then the images in the same order."""
    images = [icon_image(rows) for rows in pictures]
    offset = 6 + 16 * len(images)
    out = struct.pack("<HHH", 0, 1, len(images))
    for rows, image in zip(pictures, images):
        size = len(rows)
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def png_rows(rows):
    """The picture as 8-bit RGBA rows, top first; transparent pixels are transparent black."""
    out = []
    for row in rows:
        line = []
        for index in row:
            line += [0, 0, 0, 0] if index is TRANSPARENT else [*PALETTE[index], 255]
        out.append(line)
    return out


def write_png(path, rows):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    size = len(rows)
    with open(path, "wb") as f:
        png.Writer(size, size, greyscale=False, alpha=True, bitdepth=8).write(f, png_rows(rows))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pictures = {
        48: picture(48, red=Square(3, 3, 27), blue=Square(18, 18, 27)),
        32: picture(32, red=Square(2, 2, 18), blue=Square(12, 12, 18)),
        16: picture(16, red=Square(1, 1, 9), blue=Square(6, 6, 9)),
    }
    # The icon group holds only the two sizes the dialog uses, largest first.
    with open(os.path.join(folder, "quarrin.ico"), "wb") as f:
        f.write(icon_file([pictures[32], pictures[16]]))
    for size, rows in pictures.items():
        write_png(os.path.join(folder, "icons", f"{size}x{size}", "quarrin.png"), rows)


if __name__ == "__main__":
    main()
