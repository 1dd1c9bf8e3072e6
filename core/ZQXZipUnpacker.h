#pragma once
#include <cstdint>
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
    // s: the archive, fileLength bytes long; root: the folder (UTF-8).
    ZQXZipUnpacker(ZQXStream* s, int fileLength, const std::string& root, uint32_t maxEntrySize);
    ~ZQXZipUnpacker();
    ZQXZipUnpacker(const ZQXZipUnpacker&) = delete;
    ZQXZipUnpacker& operator=(const ZQXZipUnpacker&) = delete;

    // Creates the folder rel below the root.
    int MakeFolder(const std::string& rel);

    // Unpacks a file entry into rel below the root. The entry is refused when
    // its method is neither stored nor deflate, its declared uncompressed
    // size exceeds the cap, or its data does not fit in the archive. Data is
    // copied or inflated in 32 KB rounds straight to the file, which appears
    // only when exactly the declared size came out (and, for deflate, the
    // stream ended). A CRC-32 other than the declared one is logged, not
    // refused. 0 when the file is in place; -1 otherwise, leaving no partial
    // file and a file already at that name untouched.
    int SaveEntry(const ZipEntry& entry, const std::string& rel);

private:
    int CopyStored(uint32_t size);
    int Inflate(uint32_t compressed, uint32_t declared);
    int Put(const unsigned char* p, uint32_t n);

    ZQXStream* lpStream;
    int iFileLength;
    uint32_t iMaxEntrySize;
    PlatformFS::TreeBelow iTree;
    std::unique_ptr<unsigned char[]> lpIn;
    std::unique_ptr<unsigned char[]> lpOut;
    z_stream iZ{};
    bool iZReady = false;
    // What went to the current file so far.
    uint32_t dwCrc = 0;
    uint64_t iSize = 0;
};
