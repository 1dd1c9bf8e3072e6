#pragma once
#include <atomic>
#include <cstdint>

#include "ZQXString.h"

// Unpacking of single-volume zip archives (stored and deflated entries) into
// folders, and inflation of whole zlib streams. Keeps no state between calls.
class ZQXZip {
public:
    // Entries declaring a larger uncompressed size are not unpacked.
    static constexpr uint32_t kDefaultMaxEntrySize = 256u << 20;
    // All file entries of one archive together write at most this much,
    // unless the engine sets another limit (SetTotalLimit).
    static constexpr uint64_t kDefaultMaxTotal = uint64_t(256) << 20;

    // Writes every entry of the archive at zipPath under folder, creating
    // the folder and the folders on each entry's way when missing. Returns 0
    // when every entry was unpacked; -1 when the archive cannot be opened or
    // read, or when any entry failed or was skipped (the entries that were
    // unpacked stay). An entry is written only when exactly its declared
    // size came out; a name that would leave the folder is skipped; links
    // already standing below the folder are never followed; entries past
    // the archive's total (maxTotal, 0 for the current total limit) and
    // entries whose bytes overlap an earlier entry's are skipped (logged).
    // Once *stop (when given) is set, from any thread, the entry being
    // written is dropped and no other is started: the result is then -1.
    static int UnzipFileToFolder(const ZQXString& zipPath, const ZQXString& folder,
                                 uint32_t maxEntrySize = kDefaultMaxEntrySize, uint64_t maxTotal = 0,
                                 const std::atomic<bool>* stop = nullptr);

    // What an archive's directory declares, read without unpacking.
    struct Contents {
        uint32_t entries = 0;       // file and folder entries
        uint64_t packedBytes = 0;   // compressed sizes, summed
        uint64_t unpackedBytes = 0; // uncompressed sizes, summed
    };
    // Reads the directory of the archive at zipPath into out. 0; -1 when
    // the archive cannot be opened or its directory read.
    static int Survey(const ZQXString& zipPath, Contents& out);

    // The total limit of later unpacking (any thread); 0 restores the
    // default.
    static void SetTotalLimit(uint64_t bytes) { sTotalLimit.store(bytes ? bytes : kDefaultMaxTotal); }

    // zlib's uncompress of one whole zlib stream: *dstLen holds dst's
    // capacity on entry and the unpacked length on return. Returns zlib's
    // code: 0 success, -5 dst too small, -3 corrupt data, -4 out of memory.
    static int UnzipData(unsigned char* dst, unsigned long* dstLen, const unsigned char* src,
                         unsigned long srcLen);

private:
    static std::atomic<uint64_t> sTotalLimit;
};
