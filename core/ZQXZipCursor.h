#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ZQXStream;

// Sequential reads of one region of a stream (the central directory) through
// a buffer of its own: the stream may be moved in between (to unpack the
// entries) without the directory being read again.
class ZQXZipCursor {
public:
    // Reads from offset on; nothing at or past end is read.
    ZQXZipCursor(ZQXStream* s, int64_t offset, int64_t end);

    // Copies the next n bytes; 0 when all n were there, -1 otherwise.
    int Read(void* dst, int n);

private:
    ZQXStream* lpStream;
    int64_t iNext; // stream offset of the first byte not yet buffered
    int64_t iEnd;
    std::vector<unsigned char> iBuf;
    size_t iPos = 0;
};
