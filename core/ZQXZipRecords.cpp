/*
 * Decodes the zip headers from fixed-size byte arrays instead of overlaying structs, so neither
 * padding nor the machine's byte order matters. Each Read checks the signature, takes the fields
 * by offset and then reads the variable texts that follow.
 */
#include "ZQXZipRecords.h"

#include "ZQXStream.h"
#include "ZQXZipCursor.h"

uint16_t ZQXZipLE16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ZQXZipLE32(const unsigned char* p) {
    // Each byte is widened first: shifted by 24 as an int, a value of 0x80 or more would reach the
    // sign bit.
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int ZQXZipReadExact(ZQXStream* s, void* buf, int n) {
    if (n == 0) return 0;
    return s->Read(buf, 1, n) == n ? 0 : -1;
}

namespace {

// A text of n bytes, kept with a terminating zero.
int ReadText(ZQXStream* s, std::vector<char>& text, int n) {
    text.assign(static_cast<size_t>(n) + 1, 0);
    return ZQXZipReadExact(s, text.data(), n);
}

int ReadText(ZQXZipCursor& c, std::vector<char>& text, int n) {
    text.assign(static_cast<size_t>(n) + 1, 0);
    return c.Read(text.data(), n);
}

} // namespace

int ZipEntry::CentralDirEntry::Read(ZQXZipCursor& s) {
    unsigned char h[kSize];
    if (s.Read(h, kSize) != 0 || ZQXZipLE32(h) != kSignature) return -1;
    flags = ZQXZipLE16(h + 8);
    method = ZQXZipLE16(h + 10);
    crc = ZQXZipLE32(h + 16);
    compressedSize = ZQXZipLE32(h + 20);
    uncompressedSize = ZQXZipLE32(h + 24);
    localHeaderOffset = ZQXZipLE32(h + 42);
    // The texts follow the header in this order, and reading all three leaves the cursor at the
    // next header.
    if (ReadText(s, name, ZQXZipLE16(h + 28)) != 0) return -1;
    if (ReadText(s, extra, ZQXZipLE16(h + 30)) != 0) return -1;
    return ReadText(s, comment, ZQXZipLE16(h + 32));
}

int ZipEntry::LocalFileHeader::Read(ZQXStream* s) {
    unsigned char h[kSize];
    if (ZQXZipReadExact(s, h, kSize) != 0 || ZQXZipLE32(h) != kSignature) return -1;
    // DataOffset needs these lengths: a header at 100 with a 5-byte name and no extra puts the
    // data at 135.
    nameLength = ZQXZipLE16(h + 26);
    extraLength = ZQXZipLE16(h + 28);
    if (ReadText(s, name, nameLength) != 0) return -1;
    return ReadText(s, extra, extraLength);
}
