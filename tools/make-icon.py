#!/usr/bin/env python3
"""Draws Velmora's 32 x 32 icon (a browser globe wearing a mask) into src/app/velmora.ico.

Run it again after changing the picture; the .ico it writes is committed, so builds need no Python.
"""
import math
import struct
import sys

SIZE = 32


def pixel(x, y):
    """RGBA of one pixel, sampled at the pixel's centre."""
    cx, cy = x + 0.5 - 16, y + 0.5 - 16
    r = math.hypot(cx, cy)
    if r > 14.5:
        return (0, 0, 0, 0)
    if r > 13.5:  # dark rim
        return (20, 50, 110, 255)
    # globe: blue with a light top-left highlight and meridian/parallel lines
    shade = max(0.0, 1 - math.hypot(cx + 5, cy + 5) / 22)
    col = (40 + int(120 * shade), 110 + int(110 * shade), 200 + int(55 * shade))
    lon = abs(cx) / math.sqrt(max(1e-6, 13.5 ** 2 - cy ** 2))
    if abs(cx) < 0.6 or abs(lon - 0.62) < 0.06 or abs(cy) < 0.6 or abs(abs(cy) - 7) < 0.5:
        col = (200, 225, 255)
    # the mask: a dark band across the eyes with two eye holes
    if -4.5 <= cy <= 1.5 and abs(cx) <= 12.5:
        col = (30, 30, 40)
        for ex in (-5.5, 5.5):
            if math.hypot(cx - ex, (cy + 1.5) * 1.4) < 2.6:
                col = (255, 255, 255)
    return col + (255,)


def main(path):
    rows = []
    for y in reversed(range(SIZE)):  # bottom-up DIB
        row = b""
        for x in range(SIZE):
            r, g, b, a = pixel(x, y)
            row += bytes((b, g, r, a))
        rows.append(row)
    xor = b"".join(rows)
    and_mask = b""
    for y in reversed(range(SIZE)):
        bits = 0
        for x in range(SIZE):
            if pixel(x, y)[3] == 0:
                bits |= 1 << (31 - x)
        and_mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    image = header + xor + and_mask
    icondir = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(icondir + entry + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/velmora.ico")
