#!/usr/bin/env python3
"""Writes the focus frame of the sample's pages (bundle/res/res/Trelk/img):

focus.png and focus2.png, 12 x 12: a 3-pixel border, transparent inside,
drawn as a nine-part frame (borders of 4) around the item the keys have
reached; the page shows the two in turn, so the frame glows.

Run it again after changing the look:  python3 scripts/make-sample-focus.py
"""
import os
import struct
import sys
import zlib

SIDE, BORDER = 12, 3
COLOURS = {"focus.png": (255, 200, 40), "focus2.png": (255, 236, 150)}


def write_png(path, rgb):
    rows = []
    for y in range(SIDE):
        row = b"\x00"
        for x in range(SIDE):
            edge = min(x, y, SIDE - 1 - x, SIDE - 1 - y) < BORDER
            row += bytes(rgb + (255,)) if edge else b"\x00\x00\x00\x00"
        rows.append(row)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(b"".join(rows), 9)))
        f.write(chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "bundle", "res", "res", "Trelk", "img")
    for name, rgb in COLOURS.items():
        write_png(os.path.join(out, name), rgb)


if __name__ == "__main__":
    main()
