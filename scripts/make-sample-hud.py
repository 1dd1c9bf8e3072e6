#!/usr/bin/env python3
"""Writes the sample level's HUD picture and sounds (bundle/res/res/Trelk/3d):

hud.png, 256 x 256, white on transparent (HUD items tint it):
  row 0 (y 0-31): 16 x 32 cells: digits 0-9 in cells 0-9, a dot in cell 11,
                  a colon in cell 12 (the clock's and counters' strip);
  row 1 (y 32-95): 64 x 64 keys: up, down, left, right arrows;
  row 2 (y 96-159): 64 x 64: fire (a ring round a dot), resume (a triangle),
                  quit (a square), a solid cell (bars, map marks, panels);
  row 3 (y 160-223): 64 x 64: pause (two bars).
shot.wav: a short falling buzz; boom.wav: a longer noise burst.

Run it again after changing a look:  python3 scripts/make-sample-hud.py
"""
import math
import os
import random
import struct
import sys
import wave
import zlib

W, H = 256, 256
DIGITS = {  # 3 x 5 pixel digits
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    ".": ["000", "000", "000", "000", "010"], ":": ["000", "010", "000", "010", "000"],
}


def picture():
    px = [[0] * W for _ in range(H)]  # alpha only; colour is white

    def fill(x0, y0, x1, y1):
        for y in range(max(0, y0), min(H, y1)):
            for x in range(max(0, x0), min(W, x1)):
                px[y][x] = 255

    # Digits: 3 x 5 dots of 4 x 5 pixels, inside 16 x 32 cells. The colon
    # and the dot use only the cell's left half.
    for cell, ch in list(enumerate("0123456789")) + [(11, "."), (12, ":")]:
        ox = cell * 16 + (2 if ch not in ".:" else -2)
        for row, bits in enumerate(DIGITS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    fill(ox + col * 4, 4 + row * 5, ox + col * 4 + 4, 4 + row * 5 + 5)

    def inside(points, x, y):  # a convex polygon, any winding
        sign = 0
        for i in range(len(points)):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
            c = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
            if c != 0:
                if sign == 0:
                    sign = 1 if c > 0 else -1
                elif (c > 0) != (sign > 0):
                    return False
        return True

    def key_frame(ox, oy):  # a rounded outline, so a key reads as a key
        for y in range(64):
            for x in range(64):
                d = min(x, y, 63 - x, 63 - y)
                if d < 3:
                    px[oy + y][ox + x] = 255
                elif d < 64:
                    px[oy + y][ox + x] = max(px[oy + y][ox + x], 64)

    def polygon(ox, oy, points):
        for y in range(64):
            for x in range(64):
                if inside(points, x + 0.5, y + 0.5):
                    px[oy + y][ox + x] = 255

    arrows = {
        0: [(32, 12), (52, 40), (12, 40)],  # up
        1: [(12, 24), (52, 24), (32, 52)],  # down
        2: [(12, 32), (40, 12), (40, 52)],  # left
        3: [(24, 12), (52, 32), (24, 52)],  # right
    }
    for i, pts in arrows.items():
        key_frame(i * 64, 32)
        polygon(i * 64, 32, pts)
    # fire
    key_frame(0, 96)
    for y in range(64):
        for x in range(64):
            r = math.hypot(x - 31.5, y - 31.5)
            if 16 <= r <= 21 or r <= 7:
                px[96 + y][x] = 255
    # resume, quit
    key_frame(64, 96)
    polygon(64, 96, [(22, 14), (50, 32), (22, 50)])
    key_frame(128, 96)
    fill(128 + 18, 96 + 18, 128 + 46, 96 + 46)
    # solid
    fill(192, 96, 256, 160)
    # pause
    key_frame(0, 160)
    fill(20, 160 + 16, 28, 160 + 48)
    fill(36, 160 + 16, 44, 160 + 48)
    return px


def write_png(path, px):
    raw = b"".join(b"\x00" + b"".join(bytes((255, 255, 255, a)) for a in row) for row in px)
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def write_wav(path, samples, rate=22050):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s)))) for s in samples))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "bundle", "res", "res", "Trelk", "3d")
    write_png(os.path.join(out, "hud.png"), picture())
    rate = 22050
    shot = []
    phase = 0.0
    for i in range(int(rate * 0.12)):
        t = i / rate
        phase += 2 * math.pi * (900 - 5000 * t) / rate
        shot.append(12000 * (1 if math.sin(phase) > 0 else -1) * (1 - t / 0.12))
    write_wav(os.path.join(out, "shot.wav"), shot, rate)
    rng = random.Random(7)
    boom, level = [], 0.0
    for i in range(int(rate * 0.4)):
        t = i / rate
        level += (rng.uniform(-1, 1) - level) * 0.2  # low-passed noise
        boom.append(30000 * level * math.exp(-t * 8))
    write_wav(os.path.join(out, "boom.wav"), boom, rate)


if __name__ == "__main__":
    main()
