#!/usr/bin/env python3
"""Draws Velmora's icon (a browser globe wearing a mask) into src/app/velmora.ico.

One drawing, on a grid of 32 x 32 units, at every size Windows asks for: 16, 20, 24, 32, 40, 48,
64 and 256 pixels (the 256 one PNG-compressed, as Windows Vista and later read it). The 32 x 32
image samples each pixel's centre, as the icon always has; the others average 4 x 4 samples a
pixel, so their edges are smooth. The output depends on nothing but this file.

Run it again after changing the picture; the .ico it writes is committed, so builds need no Python.
"""
import math
import struct
import sys
import zlib

SIZE = 32  # the drawing's grid
SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
PNG_SIZES = (256,)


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


def sample(size, x, y):
    """RGBA of pixel (x, y) of the image `size` pixels square."""
    if size == SIZE:
        return pixel(x, y)
    n = 4
    unit = SIZE / size
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(n):
        for sx in range(n):
            # pixel() samples at its argument + 0.5, in drawing units
            r, g, b, a = pixel((x + (sx + 0.5) / n) * unit - 0.5, (y + (sy + 0.5) / n) * unit - 0.5)
            total[0] += r * a
            total[1] += g * a
            total[2] += b * a
            total[3] += a
    if total[3] == 0:
        return (0, 0, 0, 0)
    alpha = total[3] / (n * n)
    return tuple(int(round(c / total[3])) for c in total[:3]) + (int(round(alpha)),)


def pixels(size):
    return [[sample(size, x, y) for x in range(size)] for y in range(size)]


def dib(size, image):
    """A 32-bit DIB with its AND mask, as an .ico stores it: bottom-up, height doubled."""
    xor = b"".join(bytes(c for r, g, b, a in (image[y][x],) for c in (b, g, r, a))
                   for y in reversed(range(size)) for x in range(size))
    stride = (size + 31) // 32 * 4
    and_mask = b""
    for y in reversed(range(size)):
        bits = 0
        for x in range(size):
            if image[y][x][3] == 0:
                bits |= 1 << (stride * 8 - 1 - x)
        and_mask += bits.to_bytes(stride, "big")
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(and_mask), 0, 0, 0, 0)
    return header + xor + and_mask


def png(size, image):
    """An 8-bit RGBA PNG with no chunk that names a time or a tool."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(c for x in range(size) for c in image[y][x]) for y in range(size))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main(path):
    images = []
    for size in SIZES:
        image = pixels(size)
        images.append((size, png(size, image) if size in PNG_SIZES else dib(size, image)))
    icondir = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(icondir + entries + b"".join(data for size, data in images))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "src/app/velmora.ico")
