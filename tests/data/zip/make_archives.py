#!/usr/bin/env python3
"""Builds the zip archives the unzip tests read, into the folder given as the
only argument. Well-formed archives come from the zipfile module; the broken
ones are well-formed archives with bytes patched afterwards, so each shows one
fault. basic-src/ and big-src/ hold the files basic.zip and big.zip hold."""

import os
import struct
import sys
import zipfile

OUT = sys.argv[1]

# Offsets of the fields patched below.
CEN_METHOD, CEN_CRC, CEN_CSIZE, CEN_USIZE, CEN_LOCAL = 10, 16, 20, 24, 42
LOC_METHOD = 8
EOCD_SIG = b"PK\x05\x06"


def data(n, seed):
    """n bytes that deflate well but not trivially."""
    out = bytearray()
    x = seed
    while len(out) < n:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out += b"%d:%s;" % (x % 1000, b"abcdefgh"[: x % 8])
    return bytes(out[:n])


def noise(n, seed):
    """n bytes that do not deflate."""
    out = bytearray()
    x = seed
    while len(out) < n:
        x = (x * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        out += x.to_bytes(8, "little")
    return bytes(out[:n])


def build(name, entries, comment=b""):
    """entries: (name, bytes or None for a folder, compression)."""
    path = os.path.join(OUT, name)
    with zipfile.ZipFile(path, "w") as z:
        for entry, content, method in entries:
            info = zipfile.ZipInfo(entry)
            info.compress_type = method
            if content is None:
                info.external_attr = 0o40755 << 16 | 0x10
                content = b""
            z.writestr(info, content)
        z.comment = comment
    with open(path, "rb") as f:
        return bytearray(f.read())


def central(buf):
    """Offsets of the end record and of every central header."""
    end = buf.rfind(EOCD_SIG)
    count, _, start = struct.unpack_from("<HII", buf, end + 10)
    offsets, pos = [], start
    for _ in range(count):
        offsets.append(pos)
        n, x, c = struct.unpack_from("<HHH", buf, pos + 28)
        pos += 46 + n + x + c
    return end, offsets


def patch(buf, index, field, fmt, value, local_field=None):
    _, offsets = central(buf)
    struct.pack_into(fmt, buf, offsets[index] + field, value)
    if local_field is not None:
        local = struct.unpack_from("<I", buf, offsets[index] + CEN_LOCAL)[0]
        struct.pack_into(fmt, buf, local + local_field, value)


def save(name, buf):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(buf)


D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
OK = ("ok.txt", b"still unpacked", D)

# The main road: folders, stored and deflated files large enough to take
# several 32 KB rounds, empty files, a file whose folders are not listed and
# a name outside ASCII.
basic = [
    ("img/", None, S),
    ("img/a.png", data(200000, 1), D),
    ("img/stored.bin", noise(70000, 2), S),
    ("readme.txt", b"hello, widget\n", D),
    ("empty.txt", b"", S),
    ("empty-deflated.txt", b"", D),
    ("deep/er/file.txt", b"folders made on the way", D),
    ("\u00fctf8-\u540d.txt", b"unicode name", D),
    ("..hidden.txt", b"dots but no parent step", S),
    ("a..b/c.txt", b"dots inside a folder name", S),
]


def build_with_sources(name, entries):
    """Builds the archive and writes its entries as files under <name>-src/."""
    build(name + ".zip", entries)
    for entry, content, _ in entries:
        path = os.path.join(OUT, name + "-src", entry)
        if content is None:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(content)


build_with_sources("basic", basic)
build_with_sources("big", [("big.bin", data(1000000, 3), D), ("noise.bin", noise(100000, 4), D)])
build("empty.zip", [])
build("comment.zip", [("c.txt", b"after a long comment", D)], comment=b"#" * 65535)

# Deflate data cut off half-way: inflation ends early.
buf = build("truncated.zip", [("cut.bin", data(50000, 5), D), OK])
_, offs = central(buf)
csize = struct.unpack_from("<I", buf, offs[0] + CEN_CSIZE)[0]
patch(buf, 0, CEN_CSIZE, "<I", csize // 2)
save("truncated.zip", buf)

# The whole archive cut in the middle: no end record at all.
save("truncated-file.zip", buf[: len(buf) // 2])

# Method 12 (bzip2), which the reader does not unpack.
buf = build("method12.zip", [("bz.bin", b"pretend bzip2", S), OK])
patch(buf, 0, CEN_METHOD, "<H", 12, LOC_METHOD)
save("method12.zip", buf)

# Names that would leave the target folder, and near misses that must not.
def evil_entries():
    return [
        ("../escape.txt", b"x", S),
        ("a/../../escape2.txt", b"x", S),
        ("../evil-dir/", None, S),
        (os.path.join(OUT, "abs-escape.txt"), b"x", S),
        ("c:/drive.txt", b"x", S),
        ("x:", b"x", S),
        ("a@b.txt", b"x", S),
        ("..\\back.txt", b"x", S),
        ("sub/..", b"x", S),
        ("ok/fine.txt", b"fine", S),
    ]
build("evil.zip", evil_entries())

# Declared sizes that cannot be true.
buf = build("oversize.zip", [("huge.bin", b"tiny" * 10, D), OK])
patch(buf, 0, CEN_USIZE, "<I", 0xFFFFFFF0)
save("oversize.zip", buf)
# An encrypted entry (general purpose flag bit 0) and a zip64 one (its sizes
# in an extra field, 0xFFFFFFFF in the directory): neither is unpacked.
buf = build("encrypted.zip", [("secret.bin", b"locked" * 10, D), OK])
patch(buf, 0, 8, "<H", 1, 6)
save("encrypted.zip", buf)
buf = build("zip64entry.zip", [("wide.bin", b"wide" * 10, S), OK])
patch(buf, 0, CEN_CSIZE, "<I", 0xFFFFFFFF)
patch(buf, 0, CEN_USIZE, "<I", 0xFFFFFFFF)
save("zip64entry.zip", buf)
buf = build("csize-huge.zip", [("big.bin", b"tiny" * 10, D), OK])
patch(buf, 0, CEN_CSIZE, "<I", 0x7FFFFFF0)
save("csize-huge.zip", buf)
buf = build("wrong-size.zip", [
    ("more.bin", data(5000, 6), D),
    ("less.bin", data(5000, 7), D),
    ("stored-more.bin", b"0123456789", S),
    OK,
])
patch(buf, 0, CEN_USIZE, "<I", 5100)
patch(buf, 1, CEN_USIZE, "<I", 4900)
patch(buf, 2, CEN_USIZE, "<I", 20)
save("wrong-size.zip", buf)

# A wrong CRC-32: logged, the file still written.
buf = build("badcrc.zip", [("c.txt", b"checked but not rejected", D)])
patch(buf, 0, CEN_CRC, "<I", 0x12345678)
save("badcrc.zip", buf)

# A local header offset that points at no local header.
buf = build("badlocal.zip", [("lost.txt", b"lost", S), OK])
patch(buf, 0, CEN_LOCAL, "<I", 3)
save("badlocal.zip", buf)

# A zip64 end record and locator between the central directory and the end
# record: the entries unpack, the archive still counts as failed.
buf = build("zip64tail.zip", [("z.txt", b"zip64 follows", D)])
end, _ = central(buf)
cd_size, cd_start = struct.unpack_from("<II", buf, end + 12)
zip64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, 1, 1, cd_size, cd_start)
locator = struct.pack("<IIQI", 0x07064B50, 0, end, 1)
save("zip64tail.zip", buf[:end] + zip64 + locator + buf[end:])

# Multi-volume archives are refused.
buf = build("multidisk.zip", [("m.txt", b"m", S)])
end, _ = central(buf)
struct.pack_into("<H", buf, end + 4, 1)
save("multidisk.zip", buf)
buf = build("countmismatch.zip", [("m.txt", b"m", S)])
end, _ = central(buf)
struct.pack_into("<H", buf, end + 8, 2)
save("countmismatch.zip", buf)

# Written through a link a test plants at "link" in the target folder.
build("throughlink.zip", [("link/x.txt", b"x", S), ("link/", None, S), OK])

# Two entries whose central records point at one local record and its data:
# the second would write the same bytes again.
buf = build("shared.zip", [("a.bin", data(20000, 8), D), ("b.bin", data(20000, 8), D), OK])
_, offs = central(buf)
first_local = struct.unpack_from("<I", buf, offs[0] + CEN_LOCAL)[0]
patch(buf, 1, CEN_LOCAL, "<I", first_local)
save("shared.zip", buf)

save("short.zip", bytearray(b"PK\x05\x06" + b"\0" * 17))
