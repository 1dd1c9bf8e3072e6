#!/usr/bin/env python3
"""Writes the sample bundle's start-up picture (bundle/Brevalt.png).

Four blocks in colours that survive the 16-bit RGB565 texture the splash is
uploaded in exactly (red, green, blue, white), on a dark frame, so a frame
dumped at start can be checked pixel by pixel.
"""
import struct
import sys
import zlib

W, H, FRAME = 320, 480, 8
RED, GREEN, BLUE, WHITE, DARK = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0)


def colour(x, y):
    if x < FRAME or y < FRAME or x >= W - FRAME or y >= H - FRAME:
        return DARK
    top, left = y < H // 2, x < W // 2
    if top:
        return RED if left else GREEN
    return BLUE if left else WHITE


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main(path):
    rows = b"".join(b"\0" + b"".join(bytes(colour(x, y)) for x in range(W)) for y in range(H))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bundle/Brevalt.png")
