#pragma once
#include <cstdint>

#include "ZQXString.h"

class ZQXDataBuf;
class ZQXFolderGuard;
class ZQXMemStream;

// The header of a download-cache file (integers little-endian):
// Last-Modified, last use and fetched times (8 bytes each, milliseconds
// since 1970), version, max-age in seconds (-1: none), body size, type
// length n (4 bytes each), then n bytes of UTF-8 type and the body.
struct ZQXCacheHeader {
    static const int kFixedSize = 40;
    // A max-age beyond 90 days less a second counts as none.
    static const int32_t kMaxAgeLimit = 7775999;

    int64_t iModified = 0;
    int64_t iLastUse = 0;
    int64_t iFetched = 0;
    int32_t iVersion = 0;
    int32_t iMaxAge = -1;
    int32_t iSize = 0;
    ZQXString sType;

    // 1 when the copy has outlived its max-age at now (whole seconds).
    int IsExpired(int64_t now) const;
};

// Reading and writing cache files. A file shorter than its header says (a
// crash or a full disk while it was written) is no copy at all.
class ZQXCacheFile {
public:
    enum { kOk = 0, kMissing = -1, kShort = -2, kNoMemory = -3 };

    // Reads the header and the whole body of the file at path. kOk with
    // *body a memory stream of exactly the body at position 0; kMissing when
    // the file does not open; kShort when it is cut short or malformed;
    // kNoMemory (logged) when the body's block does not fit the memory
    // limit: the copy itself is sound. A null body checks the sizes without
    // reading the body.
    static int Read(const ZQXString& path, ZQXCacheHeader& header, ZQXMemStream** body);
    // Rewrites the fixed header fields of an existing file, leaving the type
    // and the body in place; never creates the file. 0 or -1.
    static int RewriteHeader(const ZQXString& path, const ZQXCacheHeader& header);
    // Writes the file anew (through a temporary file renamed into place).
    static int Write(const ZQXFolderGuard& guard, const ZQXString& path, const ZQXCacheHeader& header,
                     const void* body);
    // The encoded header with its type text.
    static void Encode(const ZQXCacheHeader& header, ZQXDataBuf& out);
    // Reads the last-use time (bytes 8 to 15); 0, or -1 when the file does not
    // open or is shorter than 16 bytes.
    static int ReadLastUse(const ZQXString& path, int64_t& lastUse);
    // Opens an existing file for reading and writing; null when it is missing.
    static class ZQXStream* OpenExisting(const ZQXString& path);
};
