#pragma once
// Compressed bodies for the HTTP tests, made with zlib here rather than
// stored as opaque fixtures.
#include <zlib.h>

#include <string>

namespace HttpTestCodec {

// Deflate data: windowBits 15 gives a zlib stream, -15 bare deflate. A
// flush of Z_FULL_FLUSH instead of Z_FINISH leaves the stream open, in a
// piece that stands alone (it may be repeated).
inline std::string Deflate(const std::string& plain, int windowBits, int flush = Z_FINISH) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, plain.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gzip member with the optional header fields that flags selects:
// 4 extra field, 8 name, 16 comment, 2 header CRC.
inline std::string Gzip(const std::string& plain, int flags = 0) {
    std::string out = {'\x1f', '\x8b', '\x08', static_cast<char>(flags), 0, 0, 0, 0, 0, '\x03'};
    if (flags & 4) out += std::string("\x05\x00" "extra", 7);
    if (flags & 8) out += std::string("name.txt\0", 9);
    if (flags & 16) out += std::string("a comment\0", 10);
    if (flags & 2) out += std::string("\x12\x34", 2);
    out += Deflate(plain, -15);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(plain.data()), static_cast<uInt>(plain.size()));
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((crc >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((plain.size() >> (8 * i)) & 0xFF);
    return out;
}

} // namespace HttpTestCodec
