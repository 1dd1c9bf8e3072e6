#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <zlib.h>

#include "PlatformFS.h"
#include "ZQXZipRecords.h"

class ZQXStream;

// Writes the entries of one archive below one folder, reusing its buffers
// and its inflater from entry to entry.
class ZQXZipUnpacker {
public:
    // s: the archive, fileLength bytes long; root: the folder (UTF-8);
    // maxTotal: the bytes all file entries together may write; stop (may be
    // null), once set, ends the entry being written as failed.
    ZQXZipUnpacker(ZQXStream* s, int fileLength, const std::string& root, uint32_t maxEntrySize,
                   uint64_t maxTotal, const std::atomic<bool>* stop = nullptr);
    ~ZQXZipUnpacker();
    ZQXZipUnpacker(const ZQXZipUnpacker&) = delete;
    ZQXZipUnpacker& operator=(const ZQXZipUnpacker&) = delete;

    // Creates the folder rel below the root.
    int MakeFolder(const std::string& rel);

    // Unpacks a file entry into rel below the root. The entry is refused when
    // its method is neither stored nor deflate, its declared uncompressed
    // size exceeds the cap or what is left of the archive's total, its data
    // does not fit in the archive, or its record and data overlap those of
    // an entry met before (logged). Data is
    // copied or inflated in 32 KB rounds straight to the file, which appears
    // only when exactly the declared size came out (and, for deflate, the
    // stream ended). A CRC-32 other than the declared one is logged, not
    // refused. 0 when the file is in place; -1 otherwise, leaving no partial
    // file and a file already at that name untouched.
    int SaveEntry(const ZipEntry& entry, const std::string& rel);

    // Whether the caller asked the unpacking to stop.
    bool Stopped() const { return lpStop && lpStop->load(std::memory_order_relaxed); }

    // One log line for an entry skipped (or kept with a fault) and why. A
    // hostile archive holds many such entries: past kLoggedEntries only a
    // count is kept, logged once by LogRest.
    static constexpr int kLoggedEntries = 16;
    void Note(const std::string& name, const char* why, const std::string& detail = std::string());
    // The line for the entries Note did not log, when there were any.
    void LogRest();

private:
    int CopyStored(uint32_t size);
    int Inflate(uint32_t compressed, uint32_t declared);
    int Put(const unsigned char* p, uint32_t n);
    // SaveEntry's checks, then the seek to the entry's data; 0 when it may be
    // unpacked.
    int Admit(const ZipEntry& entry, const std::string& rel);
    // Copies or inflates the entry's data through Put; 0 when exactly its
    // declared size came out.
    int Unpack(const ZipEntry& entry);
    // Claims the bytes [start, end) of the archive; false when an earlier
    // entry claimed any of them.
    bool Claim(int64_t start, int64_t end);

    ZQXStream* lpStream;
    const std::atomic<bool>* lpStop;
    int iFileLength;
    uint32_t iMaxEntrySize;
    uint64_t iTotalLeft;
    std::map<int64_t, int64_t> iClaimed; // start -> end of each entry's bytes
    PlatformFS::TreeBelow iTree;
    std::unique_ptr<unsigned char[]> lpIn;
    std::unique_ptr<unsigned char[]> lpOut;
    z_stream iZ{};
    bool iZReady = false;
    // What went to the current file so far.
    uint32_t dwCrc = 0;
    uint64_t iSize = 0;
    int iNotes = 0; // entries Note was told about
};
