/*
 * Finds the end record by loading the file's tail into memory, scanning it backward for the
 * signature and decoding the fields there. ReadFromEnd picks the place and Parse checks that the
 * record fits before it fills the fields.
 */
#include <algorithm>
#include <vector>

#include "ZQXStream.h"
#include "ZQXZipRecords.h"

namespace {
// The record and the longest comment it can carry.
constexpr int kTailMax = EndOfCentralDir::kSize + 65535;
} // namespace

int EndOfCentralDir::Parse(const unsigned char* p, int avail) {
    if (avail < kSize) return -1;
    int commentLength = ZQXZipLE16(p + 20);
    // Checked before any field is assigned, so a cut-off record leaves the object as it was.
    if (avail < kSize + commentLength) return -1;
    diskNumber = ZQXZipLE16(p + 4);
    centralDirDisk = ZQXZipLE16(p + 6);
    entriesOnDisk = ZQXZipLE16(p + 8);
    totalEntries = ZQXZipLE16(p + 10);
    centralDirSize = ZQXZipLE32(p + 12);
    centralDirOffset = ZQXZipLE32(p + 16);
    comment.assign(p + kSize, p + kSize + commentLength);
    comment.push_back(0);
    return 0;
}

int EndOfCentralDir::ReadFromEnd(ZQXStream* s, int& fileLength) {
    if (s->Seek(0, 2) != 0) return -1;
    fileLength = s->Tell();
    if (s->Seek(0, 0) != 0 || fileLength < kSize) return -1;

    int n = std::min(fileLength, kTailMax);
    std::vector<unsigned char> tail(static_cast<size_t>(n));
    if (s->Seek(fileLength - n, 0) != 0 || ZQXZipReadExact(s, tail.data(), n) != 0) return -1;

    // The last signature wins: scan backward from the fourth-last byte.
    int at = -1;
    // The test for 0x50, the signature's first byte on disk, avoids assembling a word elsewhere. n
    // is at least 22 here, so i starts at 18 or higher.
    for (int i = n - 4; i >= 0 && at < 0; --i) {
        if (tail[i] == 0x50 && ZQXZipLE32(&tail[i]) == kSignature) at = i;
    }
    if (at < 0 || Parse(&tail[at], n - at) != 0) return -1;

    // Multi-volume archives are not read.
    if (diskNumber != 0 || centralDirDisk != 0 || entriesOnDisk != totalEntries) return -1;
    return centralDirOffset <= static_cast<uint32_t>(fileLength) ? 0 : -1;
}
