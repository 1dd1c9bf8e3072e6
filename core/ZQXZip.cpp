#include "ZQXZip.h"

#include "PlatformFS.h"
#include "ZQXStream.h"
#include "ZQXUtf8Path.h"
#include "ZQXZipEntryPath.h"
#include "ZQXZipRecords.h"
#include "ZQXZipSaveEntry.h"

namespace {

// Reads the entry at the stream's position in the central directory and its
// local header; the stream is left after the central header. 0 on success.
int ReadEntry(ZQXStream* s, ZipEntry& entry) {
    if (entry.central.Read(s) != 0) return -1;
    int next = s->Tell();
    bool local = entry.central.localHeaderOffset <= 0x7fffffffu &&
                 s->Seek(static_cast<int>(entry.central.localHeaderOffset), 0) == 0 &&
                 entry.local.Read(s) == 0;
    return s->Seek(next, 0) == 0 && local ? 0 : -1;
}

// Unpacks one entry; 0 when its folder or file is in place.
int UnpackEntry(ZQXStream* s, int fileLength, const ZipEntry& entry, const ZQXString& folder,
                const std::string& root, uint32_t maxEntrySize) {
    const std::vector<char>& raw = entry.central.name;
    ZQXString name;
    name.FromText8(raw.data());
    std::string rel;
    if (ZQXZipEntryPath(folder, name, rel) != 0) return -1;

    int n = name.Len();
    if (n > 0 && (*name)[n - 1] == '/') return PlatformFS::MakeDirsBelow(root, rel);
    if (rel.empty()) return -1; // a file cannot be the folder itself

    int next = s->Tell();
    int saved = ZQXZipSaveEntry(s, fileLength, entry, root, rel, maxEntrySize);
    return s->Seek(next, 0) == 0 ? saved : -1;
}

int Walk(ZQXStream* s, const ZQXString& folder, uint32_t maxEntrySize) {
    EndOfCentralDir end;
    int fileLength = 0;
    if (end.ReadFromEnd(s, fileLength) != 0) return -1;

    std::string root = ZQXUtf8Path(folder);
    int result = 0;
    for (int i = 0; i < end.totalEntries; ++i) {
        ZipEntry entry;
        // A bad entry is skipped; the walk goes on with the next one.
        if (ReadEntry(s, entry) != 0 ||
            UnpackEntry(s, fileLength, entry, folder, root, maxEntrySize) != 0) {
            result = -1;
        }
    }

    // The directory must be followed directly by the end record.
    unsigned char sig[4];
    if (ZQXZipReadExact(s, sig, 4) != 0 || ZQXZipLE32(sig) != EndOfCentralDir::kSignature) {
        return -1;
    }
    return result;
}

} // namespace

int ZQXZip::UnzipFileToFolder(const ZQXString& zipPath, const ZQXString& folder,
                              uint32_t maxEntrySize) {
    ZQXStream* s = ZQXStream::Create(zipPath, 0);
    if (!s) return -1;
    int result = Walk(s, folder, maxEntrySize);
    s->Close();
    return result;
}
