/*
 * Unpacks many entries through one pair of buffers and one inflater. SaveEntry drives each entry:
 * Admit checks it, claims its bytes, charges its size to the total and seeks to the data; Unpack
 * then sends chunks through Put into the file open in iTree; Commit or Discard ends it. The
 * claims, the remaining total and the note count last for the whole archive, while dwCrc and iSize
 * start again with each entry.
 */
#include "ZQXZipUnpacker.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "ZQXDebug.h"
#include "ZQXStream.h"

namespace {
// Both buffers are allocated with this size, and no round reads or inflates more than this at
// once.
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
    // The flag is set only after inflateInit2 succeeds, so an inflater that was never set up is
    // not ended.
    if (iZReady) inflateEnd(&iZ);
}

void ZQXZipUnpacker::Note(const std::string& name, const char* why, const std::string& detail) {
    // Counts even when it does not log: after 20 notes 16 lines are out, and LogRest reports the
    // other 4.
    if (iNotes++ >= kLoggedEntries) return;
    // The name is the archive's: no control character reaches the log, and
    // no name longer than a line.
    std::string shown = name.substr(0, 120);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    ZQX_DPF(kLogChannel, "Zip entry %s%s: %s", shown.c_str(), detail.c_str(), why);
}

void ZQXZipUnpacker::LogRest() {
    if (iNotes > kLoggedEntries)
        ZQX_DPF(kLogChannel, "Zip archive: %d more entries skipped or faulty, not logged one by one",
                iNotes - kLoggedEntries);
}

int ZQXZipUnpacker::MakeFolder(const std::string& rel) {
    return iTree.MakeDirs(rel);
}

int ZQXZipUnpacker::Put(const unsigned char* p, uint32_t n) {
    // Both unpacking loops pass through here, so a stop request takes effect at the next chunk and
    // makes the entry fail.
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
    // The first deflated entry sets the inflater up; later ones only reset it and keep its memory.
    if (!iZReady) {
        if (inflateInit2(&iZ, -15) != Z_OK) return -1;
        iZReady = true;
    } else if (inflateReset(&iZ) != Z_OK) {
        return -1;
    }
    // inflateReset leaves the input fields alone, so bytes left over from the previous entry would
    // otherwise be fed into this one.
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
        // Success comes only from the end of the deflate stream; Unpack still has to compare the
        // size, since a stream may end short of the declared one.
        if (ret == Z_STREAM_END) return 0;
        if (ret != Z_OK) return -1; // Z_BUF_ERROR: the data ended early
    }
}

// The claimed ranges never overlap, so only the neighbours on either side need a look. With [100,
// 200) and [300, 400) held, [200, 300) fits because the ends are exclusive, while [150, 250) fails
// as the range before it ends at 200.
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
    // The first reason that applies is the one logged. An entry refused here has claimed no bytes
    // and used up none of the total.
    const char* why = nullptr;
    if (c.flags & 1)
        why = "skipped: it is encrypted";
    else if (c.method != kStored && c.method != kDeflate)
        why = "skipped: its compression method is neither stored (0) nor deflate (8)";
    else if (c.compressedSize == 0xFFFFFFFFu || c.uncompressedSize == 0xFFFFFFFFu ||
             c.localHeaderOffset == 0xFFFFFFFFu)
        why = "skipped: it is a zip64 entry";
    else if (c.method == kStored && c.compressedSize != c.uncompressedSize)
        why = "skipped: its stored and declared sizes differ";
    else if (c.uncompressedSize > iMaxEntrySize)
        why = "skipped: it is larger than the entry size limit";
    else if (start + c.compressedSize > iFileLength)
        why = "skipped: its data runs past the end of the archive";
    if (why) {
        Note(rel, why, " (method " + std::to_string(c.method) + ", " + std::to_string(c.uncompressedSize) + " bytes)");
        return -1;
    }
    // Entries sharing stored bytes would let a small archive write the same
    // data again and again.
    if (!Claim(c.localHeaderOffset, start + c.compressedSize)) {
        Note(rel, "skipped: it shares its data with another entry");
        return -1;
    }
    // Compared before the subtraction because iTotalLeft is unsigned and would wrap. With 100 left
    // an entry of 101 is refused, but a later one of 60 can still pass.
    if (c.uncompressedSize > iTotalLeft) {
        Note(rel, "skipped: the archive's size limit is reached");
        return -1;
    }
    // Counted before writing: a failed entry has still cost the work.
    iTotalLeft -= c.uncompressedSize;
    // start is at most iFileLength after the checks above, so the cast loses nothing.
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
    // Made only after Admit, so a refused entry touches no file. Once this succeeds, every path
    // below ends in Discard or Commit.
    if (iTree.CreateFile(rel) != 0) {
        Note(rel, "skipped: its file cannot be made there (a link, a folder or a bad name stands in the way)");
        return -1;
    }
    if (Unpack(entry) != 0) {
        iTree.Discard();
        // A stop is the caller's wish and not a fault of the entry, so it is not noted.
        if (!Stopped()) Note(rel, "skipped: its data is damaged or does not give its declared size");
        return -1;
    }
    // Kept: a wrong checksum alone is not worth losing a package over.
    if (dwCrc != entry.central.crc) {
        // The text is 37 characters with both values at eight digits, so it fits with its
        // terminating zero.
        char crcs[40];
        std::snprintf(crcs, sizeof crcs, " (CRC-32 %08x, declared %08x)", unsigned(dwCrc), unsigned(entry.central.crc));
        Note(rel, "kept, but its checksum differs from the declared one", crcs);
    }
    if (iTree.Commit() == 0) return 0;
    Note(rel, "skipped: its file could not be written");
    return -1;
}
