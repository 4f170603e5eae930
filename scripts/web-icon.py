#!/usr/bin/env python3
"""Draws the web app's icon: two tiles joined by a link on the game's blue,
a square PNG of the given size (the manifest lists 192 and 512).

    web-icon.py SIZE OUT.png
"""
import struct
import sys
import zlib


def png(width, height, rows):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside_rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x >= x1 or y < y0 or y >= y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def main():
    size = int(sys.argv[1])
    s = size / 512.0
    top, bottom = (0x5E, 0xB8, 0xF5), (0x2A, 0x6C, 0xD0)
    tiles = [(96, 176, 224, 336), (288, 176, 416, 336)]
    rows = []
    for y in range(size):
        t = y / max(1, size - 1)
        back = tuple(int(a + (b - a) * t) for a, b in zip(top, bottom))
        row = []
        for x in range(size):
            px, py = x / s, y / s
            colour = back
            if 224 <= px < 288 and 244 <= py < 268:
                colour = (0xFF, 0x9A, 0x1F)  # the link
            for x0, y0, x1, y1 in tiles:
                if inside_rounded(px, py, x0, y0, x1, y1, 22):
                    colour = (0xFF, 0xFF, 0xFF)
                    if inside_rounded(px, py, x0 + 28, y0 + 36, x1 - 28, y1 - 36, 16):
                        colour = (0xFF, 0x7A, 0x1A)
            row.extend(colour)
        rows.append(row)
    with open(sys.argv[2], "wb") as f:
        f.write(png(size, size, rows))


if __name__ == "__main__":
    main()
