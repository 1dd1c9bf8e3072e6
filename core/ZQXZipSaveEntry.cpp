/*
 * Unpacks one entry in a single pass: the declared sizes are checked, the stream is moved to the
 * data, and CopyStored or Inflate pushes chunks through Output. Output keeps the running size,
 * which decides at the end whether the file is committed.
 */
#include "ZQXZipSaveEntry.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

#include "PlatformFS.h"
#include "ZQXStream.h"

namespace {

constexpr uint32_t kChunk = 32768;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflate = 8;

// Running totals of what went to the file.
struct Output {
    PlatformFS::NewFileBelow file;
    // Called with Z_NULL, crc32 returns the starting value for a new checksum.
    uint32_t crc = crc32(0, Z_NULL, 0);
    uint64_t size = 0;

    int Put(const unsigned char* p, uint32_t n) {
        crc = crc32(crc, p, n);
        size += n;
        return file.Write(p, n);
    }
};

int CopyStored(ZQXStream* s, uint32_t size, Output& out) {
    std::vector<unsigned char> buf(kChunk);
    while (size > 0) {
        uint32_t n = std::min(size, kChunk);
        if (ZQXZipReadExact(s, buf.data(), static_cast<int>(n)) != 0) return -1;
        if (out.Put(buf.data(), n) != 0) return -1;
        size -= n;
    }
    return 0;
}

// Inflates raw deflate data; stops with a failure as soon as more than
// `declared` bytes come out.
int Inflate(ZQXStream* s, uint32_t compressed, uint32_t declared, Output& out) {
    z_stream z{};
    // Negative window bits select raw deflate, without the zlib header and trailer; 15 stands for
    // a 32 KB window.
    if (inflateInit2(&z, -15) != Z_OK) return -1;
    std::vector<unsigned char> in(kChunk), buf(kChunk);
    int result = -1;
    for (;;) {
        // Refilled only when drained, and never beyond the entry's compressed bytes, so the
        // inflater sees nothing of what follows in the archive.
        if (z.avail_in == 0 && compressed > 0) {
            uint32_t n = std::min(compressed, kChunk);
            if (ZQXZipReadExact(s, in.data(), static_cast<int>(n)) != 0) break;
            compressed -= n;
            z.next_in = in.data();
            z.avail_in = n;
        }
        z.next_out = buf.data();
        z.avail_out = kChunk;
        int ret = inflate(&z, Z_NO_FLUSH);
        uint32_t got = kChunk - z.avail_out;
        // Tested before the write. With 40000 declared and 32768 already out, a second round of
        // 7232 bytes passes and one of 7233 stops here.
        if (out.size + got > declared || out.Put(buf.data(), got) != 0) break;
        if (ret == Z_STREAM_END) {
            result = 0;
            break;
        }
        // Z_BUF_ERROR: no progress possible, the data ended early.
        if (ret != Z_OK) break;
    }
    // The loop is left by break, not return, so that the inflater's memory is released on failure
    // as well.
    inflateEnd(&z);
    return result;
}

} // namespace

int ZQXZipSaveEntry(ZQXStream* s, int fileLength, const ZipEntry& entry, const std::string& root,
                    const std::string& rel, uint32_t maxEntrySize) {
    const ZipEntry::CentralDirEntry& c = entry.central;
    if (c.method != kStored && c.method != kDeflate) return -1;
    // CopyStored goes by the uncompressed size while the range check below uses the compressed
    // one, so the two must agree.
    if (c.method == kStored && c.compressedSize != c.uncompressedSize) return -1;
    if (c.uncompressedSize > maxEntrySize) return -1;
    // A declared size never buys more than the archive holds.
    int64_t start = entry.DataOffset();
    // The sum is 64-bit and cannot wrap. Passing it also means start fits the int that Seek takes.
    if (start + c.compressedSize > fileLength) return -1;
    if (s->Seek(static_cast<int>(start), 0) != 0) return -1;

    Output out;
    if (out.file.Open(root, rel) != 0) return -1;
    int done = c.method == kStored ? CopyStored(s, c.uncompressedSize, out)
                                   : Inflate(s, c.compressedSize, c.uncompressedSize, out);
    if (done != 0 || out.size != c.uncompressedSize) return -1; // the file discards itself
    return out.file.Commit();
}
