"""Draws the program's icon, a rectangle with its diagonal, as pravougaonik.ico.

    python3 src/icon.py [OUTPUT]

The icon is kept in the repository, so that the build needs no Python; this
script remakes it. Each size is drawn on its own, smoothed by sampling every
pixel 4 x 4 times: 16, 32 and 48 pixels as bitmaps, which every Windows reads,
and 256 as PNG, which keeps the file small.
"""

import os
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
SAMPLES = 4
FILL = (0x4A, 0x90, 0xD9)  # the rectangle
EDGE = (0x1F, 0x3A, 0x5F)  # its sides and diagonal


def coverage(size):
    """For each pixel, from the top row down: (fill, edge) as fractions of the pixel covered."""
    left, right = 0.06 * size, 0.94 * size
    top, bottom = 0.22 * size, 0.78 * size
    width = max(1.0, size / 16)  # of a side or the diagonal, in pixels
    # The diagonal from the bottom left corner to the top right one.
    dx, dy = right - left, top - bottom
    length = (dx * dx + dy * dy) ** 0.5
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            fill = edge = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px, py = x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES
                    if not (left <= px <= right and top <= py <= bottom):
                        continue
                    near_side = min(px - left, right - px, py - top, bottom - py) < width
                    near_diagonal = abs((px - left) * dy - (py - bottom) * dx) / length < width / 2
                    if near_side or near_diagonal:
                        edge += 1
                    else:
                        fill += 1
            row.append((fill / SAMPLES ** 2, edge / SAMPLES ** 2))
        rows.append(row)
    return rows


def rgba(size):
    """The pixels as (r, g, b, a), from the top row down."""
    pixels = []
    for row in coverage(size):
        out = []
        for fill, edge in row:
            alpha = fill + edge
            if alpha == 0:
                out.append((0, 0, 0, 0))
                continue
            colour = tuple(round((f * fill + e * edge) / alpha) for f, e in zip(FILL, EDGE))
            out.append(colour + (round(alpha * 255),))
        pixels.append(out)
    return pixels


def bitmap(size):
    """An icon image as a 32-bit DIB: its header, BGRA rows from the bottom up, and an AND mask."""
    pixels = rgba(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for r, g, b, a in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # alpha decides; the mask shows everything
    return header + colour + mask


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rgba(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon():
    images = [png(size) if size >= 256 else bitmap(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = len(out) + 16 * len(images)
    for size, image in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "pravougaonik.ico")
    with open(target, "wb") as file:
        file.write(icon())
