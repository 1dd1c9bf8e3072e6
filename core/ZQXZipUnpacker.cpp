#include "ZQXZipUnpacker.h"

#include <algorithm>
#include <iterator>

#include "ZQXDebug.h"
#include "ZQXStream.h"

namespace {
constexpr uint32_t kZipUnpackerChunk = 32768;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflate = 8;
constexpr int kLogChannel = 0; // the core runtime's
} // namespace

ZQXZipUnpacker::ZQXZipUnpacker(ZQXStream* s, int fileLength, const std::string& root, uint32_t maxEntrySize,
                               uint64_t maxTotal, const std::atomic<bool>* stop)
    : lpStream(s), lpStop(stop), iFileLength(fileLength), iMaxEntrySize(maxEntrySize), iTotalLeft(maxTotal),
      iTree(root), lpIn(new unsigned char[kZipUnpackerChunk]), lpOut(new unsigned char[kZipUnpackerChunk]) {}

ZQXZipUnpacker::~ZQXZipUnpacker() {
    if (iZReady) inflateEnd(&iZ);
}

int ZQXZipUnpacker::MakeFolder(const std::string& rel) {
    return iTree.MakeDirs(rel);
}

int ZQXZipUnpacker::Put(const unsigned char* p, uint32_t n) {
    if (Stopped()) return -1;
    dwCrc = crc32(dwCrc, p, n);
    iSize += n;
    return iTree.Write(p, n);
}

int ZQXZipUnpacker::CopyStored(uint32_t size) {
    while (size > 0) {
        uint32_t n = std::min(size, kZipUnpackerChunk);
        if (ZQXZipReadExact(lpStream, lpIn.get(), static_cast<int>(n)) != 0) return -1;
        if (Put(lpIn.get(), n) != 0) return -1;
        size -= n;
    }
    return 0;
}

// Raw deflate; fails as soon as more than the declared size comes out.
int ZQXZipUnpacker::Inflate(uint32_t compressed, uint32_t declared) {
    if (!iZReady) {
        if (inflateInit2(&iZ, -15) != Z_OK) return -1;
        iZReady = true;
    } else if (inflateReset(&iZ) != Z_OK) {
        return -1;
    }
    iZ.avail_in = 0;
    for (;;) {
        if (iZ.avail_in == 0 && compressed > 0) {
            uint32_t n = std::min(compressed, kZipUnpackerChunk);
            if (ZQXZipReadExact(lpStream, lpIn.get(), static_cast<int>(n)) != 0) return -1;
            compressed -= n;
            iZ.next_in = lpIn.get();
            iZ.avail_in = n;
        }
        iZ.next_out = lpOut.get();
        iZ.avail_out = kZipUnpackerChunk;
        int ret = inflate(&iZ, Z_NO_FLUSH);
        uint32_t got = kZipUnpackerChunk - iZ.avail_out;
        if (iSize + got > declared || Put(lpOut.get(), got) != 0) return -1;
        if (ret == Z_STREAM_END) return 0;
        if (ret != Z_OK) return -1; // Z_BUF_ERROR: the data ended early
    }
}

bool ZQXZipUnpacker::Claim(int64_t start, int64_t end) {
    auto next = iClaimed.lower_bound(start);
    if (next != iClaimed.end() && next->first < end) return false;
    if (next != iClaimed.begin() && std::prev(next)->second > start) return false;
    iClaimed.emplace(start, end);
    return true;
}

int ZQXZipUnpacker::Admit(const ZipEntry& entry, const std::string& rel) {
    const ZipEntry::CentralDirEntry& c = entry.central;
    if (Stopped()) return -1;
    // A declared size never buys more than the archive holds.
    const int64_t start = entry.DataOffset();
    const char* why = nullptr;
    if (c.flags & 1)
        why = "it is encrypted";
    else if (c.method != kStored && c.method != kDeflate)
        why = "its compression method is neither stored (0) nor deflate (8)";
    else if (c.compressedSize == 0xFFFFFFFFu || c.uncompressedSize == 0xFFFFFFFFu ||
             c.localHeaderOffset == 0xFFFFFFFFu)
        why = "it is a zip64 entry";
    else if (c.method == kStored && c.compressedSize != c.uncompressedSize)
        why = "its stored and declared sizes differ";
    else if (c.uncompressedSize > iMaxEntrySize)
        why = "it is larger than the entry size limit";
    else if (start + c.compressedSize > iFileLength)
        why = "its data runs past the end of the archive";
    if (why) {
        ZQX_DPF(kLogChannel, "Zip entry %s (method %d, %u bytes): skipped: %s", rel.c_str(), int(c.method),
                c.uncompressedSize, why);
        return -1;
    }
    // Entries sharing stored bytes would let a small archive write the same
    // data again and again.
    if (!Claim(c.localHeaderOffset, start + c.compressedSize)) {
        ZQX_DPF(kLogChannel, "Zip entry %s shares its data with another entry: skipped", rel.c_str());
        return -1;
    }
    if (c.uncompressedSize > iTotalLeft) {
        ZQX_DPF(kLogChannel, "Zip entry %s: the archive's size limit is reached: skipped", rel.c_str());
        return -1;
    }
    // Counted before writing: a failed entry has still cost the work.
    iTotalLeft -= c.uncompressedSize;
    return lpStream->Seek(static_cast<int>(start), 0) == 0 ? 0 : -1;
}

int ZQXZipUnpacker::Unpack(const ZipEntry& entry) {
    const ZipEntry::CentralDirEntry& c = entry.central;
    dwCrc = crc32(0, Z_NULL, 0);
    iSize = 0;
    int done =
        c.method == kStored ? CopyStored(c.uncompressedSize) : Inflate(c.compressedSize, c.uncompressedSize);
    return done == 0 && iSize == c.uncompressedSize ? 0 : -1;
}

int ZQXZipUnpacker::SaveEntry(const ZipEntry& entry, const std::string& rel) {
    if (Admit(entry, rel) != 0) return -1;
    if (iTree.CreateFile(rel) != 0) return -1;
    if (Unpack(entry) != 0) {
        iTree.Discard();
        return -1;
    }
    // Kept: a wrong checksum alone is not worth losing a package over.
    if (dwCrc != entry.central.crc)
        ZQX_DPF(kLogChannel, "Zip entry %s: CRC-32 %08x, declared %08x", rel.c_str(), dwCrc,
                entry.central.crc);
    return iTree.Commit();
}
