#!/usr/bin/env python3
"""Writes the please-wait box's "FINDFIELDBUS" animation: a 48 x 48 GIF89a of eight frames in
which a magnifying glass searches along a row of field devices.

Form the box relies on: global table of 16 entries (packed byte 0xC3), background index 14,
aspect 0, a looping application extension, every frame with delay 18, transparent index 15, no
local table, not interlaced; disposal 2 for frames 1-7 and 1 for frame 8; frame 1 covers the
whole 48 x 48 screen, frames 2-8 sit at (6, 4) and are 26-35 pixels wide and 32-35 high.

Usage: make_search_gif.py [output]  (default: plugin/controls/resources/FindFieldbus.gif)
Standard library only, so the file can be rebuilt anywhere; the output is committed.
"""
import math
import os
import struct
import sys

TRANSPARENT = 15
BACKGROUND = 14

# R, G, B; no colour appears twice, so the transparent entry keeps its colour in the player.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0 outline
    (0x40, 0x40, 0x40),  # 1 dark grey
    (0x80, 0x80, 0x80),  # 2 grey
    (0xC0, 0xC0, 0xC0),  # 3 light grey
    (0xFF, 0xFF, 0xFF),  # 4 white
    (0x00, 0x3C, 0x8C),  # 5 dark blue (device body)
    (0x28, 0x6E, 0xD2),  # 6 blue
    (0xA0, 0xDC, 0xFA),  # 7 glass
    (0xD2, 0xF0, 0xFF),  # 8 glass highlight
    (0x8C, 0x50, 0x14),  # 9 handle dark
    (0xC8, 0x82, 0x32),  # 10 handle
    (0x00, 0xA0, 0x3C),  # 11 green LED
    (0xE6, 0x32, 0x1E),  # 12 red LED
    (0xF0, 0xC8, 0x00),  # 13 bus cable (yellow)
    (0xF0, 0xF0, 0xF0),  # 14 background
    (0xFF, 0x00, 0xFF),  # 15 transparent key
]


def canvas(w, h):
    return [[TRANSPARENT] * w for _ in range(h)]


def put(img, x, y, c):
    if 0 <= y < len(img) and 0 <= x < len(img[0]):
        img[y][x] = c


def draw_devices(img, ox, oy):
    """Three field devices hanging on a bus cable."""
    for x in range(2, 46):
        put(img, x - ox, 40 - oy, 13)
        put(img, x - ox, 41 - oy, 13)
    for i, cx in enumerate((8, 24, 40)):
        for y in range(30, 40):
            for x in range(cx - 5, cx + 5):
                edge = y in (30, 39) or x in (cx - 5, cx + 4)
                put(img, x - ox, y - oy, 0 if edge else 5)
        put(img, cx - 2 - ox, 33 - oy, 11 if i != 1 else 12)
        put(img, cx + 1 - ox, 33 - oy, 4)


def draw_glass(img, cx, cy, ox, oy):
    """A magnifying glass whose lens is centred at (cx, cy) in screen coordinates."""
    r = 8
    for y in range(cy - r - 1, cy + r + 2):
        for x in range(cx - r - 1, cx + r + 2):
            d = math.hypot(x - cx, y - cy)
            if d <= r - 1.5:
                hl = (x - cx) + (y - cy) < -5
                put(img, x - ox, y - oy, 8 if hl else 7)
            elif d <= r + 0.5:
                put(img, x - ox, y - oy, 1)
    for t in range(0, 9):
        hx, hy = cx + 6 + t, cy + 6 + t
        for w in (-1, 0, 1):
            put(img, hx + w - ox, hy - oy, 9 if w < 0 else 10)


def lzw_encode(pixels, min_code_size):
    clear = 1 << min_code_size
    end = clear + 1
    codes = []
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    size = min_code_size + 1
    codes.append((clear, size))
    w = ()
    for p in pixels:
        wp = w + (p,)
        if wp in table:
            w = wp
            continue
        codes.append((table[w], size))
        if next_code < 4096:
            table[wp] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            codes.append((clear, size))
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            size = min_code_size + 1
        w = (p,)
    if w:
        codes.append((table[w], size))
    codes.append((end, size))
    acc = 0
    nbits = 0
    data = bytearray()
    for code, bits in codes:
        acc |= code << nbits
        nbits += bits
        while nbits >= 8:
            data.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        data.append(acc & 0xFF)
    return bytes(data)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def frame_bytes(img, left, top, disposal):
    h = len(img)
    w = len(img[0])
    gce = bytes([0x21, 0xF9, 4, (disposal << 2) | 1]) + struct.pack("<H", 18) + bytes([TRANSPARENT, 0])
    desc = bytes([0x2C]) + struct.pack("<HHHH", left, top, w, h) + bytes([0])
    pixels = [c for row in img for c in row]
    return gce + desc + bytes([4]) + sub_blocks(lzw_encode(pixels, 4))


def build():
    out = bytearray(b"GIF89a")
    out += struct.pack("<HH", 48, 48) + bytes([0xC3, BACKGROUND, 0])
    for r, g, b in PALETTE:
        out += bytes([r, g, b])
    out += bytes([0x21, 0xFF, 11]) + b"NETSCAPE2.0" + bytes([3, 1, 0, 0, 0])

    # Frame 1: the whole scene, glass above the first device.
    first = canvas(48, 48)
    draw_devices(first, 0, 0)
    draw_glass(first, 14, 14, 0, 0)
    out += frame_bytes(first, 0, 0, 2)

    # Frames 2-8: the glass alone, sweeping to the right and back, in boxes at (6, 4).
    sizes = [(26, 32), (28, 33), (30, 34), (32, 35), (35, 35), (33, 34), (29, 33)]
    centre = None
    for i, (w, h) in enumerate(sizes):
        img = canvas(w, h)
        if i < 6:
            centre = (6 + 10 + int(round((w - 26) * 0.9)) + (i % 2), 4 + 11 + (i % 3))
        # Frame 8 is drawn over frame 7 (disposal 1): the glass stays where it was, with a glint.
        cx, cy = centre
        draw_glass(img, cx, cy, 6, 4)
        if i == 6:
            put(img, cx - 3 - 6, cy - 4 - 4, 4)
            put(img, cx - 4 - 6, cy - 3 - 4, 4)
        out += frame_bytes(img, 6, 4, 2 if i < 6 else 1)

    out.append(0x3B)
    return bytes(out)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "plugin", "controls", "resources", "FindFieldbus.gif")
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, "wb") as f:
        f.write(build())


if __name__ == "__main__":
    main()
