/*
 * Unpacks a zip archive into a folder, or adds up the entry count and sizes its directory states
 * without unpacking. Both paths open the stream, find the end record from the back of the file,
 * then step a cursor through the central records it counts. Unpacking also reads each local header
 * and hands the entry to one unpacker shared by the whole walk. A bad entry is noted and skipped
 * there, while the survey gives up at the first bad record.
 */
#include "ZQXZip.h"

#include <string>

#include "ZQXStream.h"
#include "ZQXUtf8Path.h"
#include "ZQXZipCursor.h"
#include "ZQXZipEntryPath.h"
#include "ZQXZipRecords.h"
#include "ZQXZipUnpacker.h"

namespace {

// Reads the next central header and the local header it points to.
int ReadEntry(ZQXZipCursor& dir, ZQXStream* s, ZipEntry& entry) {
    if (entry.central.Read(dir) != 0) return -1;
    // Seek takes an int, so an offset of 0x80000000 or more would not survive the cast below.
    if (entry.central.localHeaderOffset > 0x7fffffffu) return -1;
    if (s->Seek(static_cast<int>(entry.central.localHeaderOffset), 0) != 0) return -1;
    return entry.local.Read(s);
}

// Unpacks one entry; 0 when its folder or file is in place.
int UnpackEntry(ZQXZipUnpacker& unpacker, const ZipEntry& entry, const ZQXString& folder) {
    ZQXString name;
    name.FromText8(entry.central.name.data());
    std::string rel;
    if (ZQXZipEntryPath(folder, name, rel) != 0) {
        unpacker.Note(entry.central.name.data(),
                      "skipped: its name would leave the folder (absolute, \"..\", '\\', '@' or a drive)");
        return -1;
    }
    int n = name.Len();
    // A trailing "/" marks a folder: "a/b/" is made as a folder, "a/b" is saved as a file.
    if (n > 0 && (*name)[n - 1] == '/') {
        if (unpacker.MakeFolder(rel) == 0) return 0;
        unpacker.Note(rel, "skipped: its folder cannot be made there (a link or a file stands in the way)");
        return -1;
    }
    if (rel.empty()) { // a file cannot be the folder itself
        unpacker.Note(entry.central.name.data(), "skipped: a file entry names the folder itself");
        return -1;
    }
    return unpacker.SaveEntry(entry, rel);
}

int ZipWalk(ZQXStream* s, const ZQXString& folder, uint32_t maxEntrySize, uint64_t maxTotal,
            const std::atomic<bool>* stop) {
    EndOfCentralDir end;
    int fileLength = 0;
    if (end.ReadFromEnd(s, fileLength) != 0) return -1;

    ZQXZipCursor dir(s, end.centralDirOffset, fileLength);
    ZQXZipUnpacker unpacker(s, fileLength, ZQXUtf8Path(folder), maxEntrySize, maxTotal, stop);
    int result = 0;
    for (int i = 0; i < end.totalEntries && !unpacker.Stopped(); ++i) {
        ZipEntry entry;
        // A bad entry is skipped; the walk goes on with the next one.
        if (ReadEntry(dir, s, entry) != 0) {
            unpacker.Note("#" + std::to_string(i), "skipped: its directory record or local header is damaged");
            result = -1;
        } else if (UnpackEntry(unpacker, entry, folder) != 0) {
            result = -1;
        }
    }
    unpacker.LogRest();
    // Leaves before the signature test, since a stopped walk may stand midway through the central
    // records.
    if (unpacker.Stopped()) return -1;

    // The directory must be followed directly by the end record.
    unsigned char sig[4];
    // With 3 entries counted but 4 records present, the cursor stands at the fourth record and the
    // result is -1, though entries already unpacked stay on disk.
    if (dir.Read(sig, 4) != 0 || ZQXZipLE32(sig) != EndOfCentralDir::kSignature) return -1;
    return result;
}

int SurveyDirectory(ZQXStream* s, ZQXZip::Contents& out) {
    EndOfCentralDir end;
    int fileLength = 0;
    if (end.ReadFromEnd(s, fileLength) != 0) return -1;
    ZQXZipCursor dir(s, end.centralDirOffset, fileLength);
    for (int i = 0; i < end.totalEntries; ++i) {
        ZipEntry::CentralDirEntry entry;
        // On failure, out keeps the sums of the records read before this one.
        if (entry.Read(dir) != 0) return -1;
        ++out.entries;
        out.packedBytes += entry.compressedSize;
        out.unpackedBytes += entry.uncompressedSize;
    }
    return 0;
}

} // namespace

int ZQXZip::Survey(const ZQXString& zipPath, Contents& out) {
    out = Contents();
    ZQXStream* s = ZQXStream::Create(zipPath, 0);
    if (!s) return -1;
    const int result = SurveyDirectory(s, out);
    s->Close();
    return result;
}

std::atomic<uint64_t> ZQXZip::sTotalLimit{ZQXZip::kDefaultMaxTotal};

int ZQXZip::UnzipFileToFolder(const ZQXString& zipPath, const ZQXString& folder, uint32_t maxEntrySize,
                              uint64_t maxTotal, const std::atomic<bool>* stop) {
    ZQXStream* s = ZQXStream::Create(zipPath, 0);
    if (!s) return -1;
    // A maxTotal of 0 selects the shared limit, loaded once here, so a later change does not
    // affect a walk already running.
    int result = ZipWalk(s, folder, maxEntrySize, maxTotal ? maxTotal : sTotalLimit.load(), stop);
    s->Close();
    return result;
}
