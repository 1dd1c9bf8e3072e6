#pragma once
#include <cstdint>
#include <string>

#include "ZQXZipRecords.h"

class ZQXStream;

// Unpacks one file entry of the archive s (fileLength bytes long) into the
// file rel below the folder root. The entry is refused when its method is
// neither stored nor deflate, its declared uncompressed size exceeds
// maxEntrySize, or its data does not fit in the archive. Data is copied or
// inflated in 32 KB rounds straight to the file; the file appears only when
// exactly the declared size came out (and, for deflate, the stream ended).
// A CRC-32 that differs from the declared one is logged, not refused.
// 0 when the file is in place; -1 otherwise, leaving no partial file and any
// file already at that name untouched.
int ZQXZipSaveEntry(ZQXStream* s, int fileLength, const ZipEntry& entry, const std::string& root,
                    const std::string& rel, uint32_t maxEntrySize);
