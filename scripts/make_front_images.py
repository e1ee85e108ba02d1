#!/usr/bin/env python3
"""Writes the plug-in's built-in pictures: 27 numbered icons (32 x 32 PNG, "icon01.png" to
"icon27.png") and the vendor picture (496 x 283, 24-bit BMP, "vendor.bmp").

The icons are plain glyphs of our own on a tinted tile, one colour and shape per number, so a
screenshot shows which number a tree node or menu took. The vendor picture is a neutral banner
in the same colours: a gradient, a row of field devices joined by a bus line and a gateway box.

Usage: make_front_images.py [folder]  (default: plugin/front/resources)
Standard library only, so the files can be rebuilt anywhere; the output is committed.
"""
import os
import struct
import sys
import zlib

ICON = 32
COUNT = 27
PICTURE_W, PICTURE_H = 496, 283

# Tile colours, cycled by icon number.
TINTS = [
    (0x28, 0x6E, 0xD2), (0x00, 0xA0, 0x3C), (0xE6, 0x32, 0x1E), (0xF0, 0xA0, 0x00),
    (0x78, 0x3C, 0xB4), (0x00, 0x8C, 0x8C), (0x64, 0x64, 0x64), (0xB4, 0x50, 0x82),
    (0x3C, 0x78, 0x28),
]


def png(width, height, rows):
    """rows: list of lists of (r, g, b, a)."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def icon(number):
    tint = TINTS[(number - 1) % len(TINTS)]
    shape = (number - 1) // len(TINTS)  # 0 square, 1 circle, 2 diamond
    clear = (0, 0, 0, 0)
    rows = [[clear] * ICON for _ in range(ICON)]
    c = (ICON - 1) / 2.0
    for y in range(ICON):
        for x in range(ICON):
            dx, dy = abs(x - c), abs(y - c)
            if shape == 0:
                inside = dx <= 13 and dy <= 13
                edge = inside and (dx > 11.5 or dy > 11.5)
            elif shape == 1:
                d = (dx * dx + dy * dy) ** 0.5
                inside = d <= 14
                edge = inside and d > 12
            else:
                inside = dx + dy <= 15
                edge = inside and dx + dy > 13
            if edge:
                rows[y][x] = (0x20, 0x20, 0x20, 255)
            elif inside:
                rows[y][x] = tint + (255,)
    # Tally marks: the number in fives and ones, so icons of one tint and shape differ.
    marks = number
    x = 9
    while marks > 0 and x < 24:
        height = 10 if marks >= 5 else 6
        for y in range(16 - height // 2, 16 + height // 2):
            rows[y][x] = (255, 255, 255, 255)
            rows[y][x + 1] = (255, 255, 255, 255)
        marks -= 5 if marks >= 5 else 1
        x += 3
    return png(ICON, ICON, rows)


def bmp24(width, height, pixel):
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\x00" * (stride - width * 3)
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + bytes(data)


def vendor_pixel(x, y):
    # Background: a vertical gradient from light blue-grey to white.
    t = y / (PICTURE_H - 1)
    r, g, b = int(0xD2 + 0x2D * t), int(0xDC + 0x23 * t), int(0xE6 + 0x19 * t)
    bus_y = 200
    if bus_y <= y < bus_y + 4 and 40 <= x < 456:
        return (0xF0, 0xC8, 0x00)
    # Five field devices standing on the bus.
    for k in range(5):
        left = 48 + k * 84
        if left <= x < left + 48 and 150 <= y < bus_y:
            if 160 <= y < 168 and left + 36 <= x < left + 42:
                return (0x00, 0xA0, 0x3C)
            return (0x00, 0x3C, 0x8C)
    # The gateway above the bus, at the right: the splash writes its captions over the left half.
    if 396 <= x < 468 and 84 <= y < 132:
        if 396 <= x < 400 or 464 <= x < 468 or 84 <= y < 88 or 128 <= y < 132:
            return (0x20, 0x20, 0x20)
        return (0x28, 0x6E, 0xD2)
    if 442 <= x < 446 and 132 <= y < bus_y:
        return (0x40, 0x40, 0x40)
    return (r, g, b)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "plugin", "front", "resources")
    os.makedirs(folder, exist_ok=True)
    for n in range(1, COUNT + 1):
        with open(os.path.join(folder, "icon%02d.png" % n), "wb") as f:
            f.write(icon(n))
    with open(os.path.join(folder, "vendor.bmp"), "wb") as f:
        f.write(bmp24(PICTURE_W, PICTURE_H, vendor_pixel))


if __name__ == "__main__":
    main()
