/*
 * Copies bytes out of a block buffer and refills it from the stream whenever it runs empty.
 */
#include "ZQXZipCursor.h"

#include <algorithm>
#include <cstring>

#include "ZQXStream.h"

namespace {
constexpr int64_t kBlock = 65536;
} // namespace

ZQXZipCursor::ZQXZipCursor(ZQXStream* s, int64_t offset, int64_t end)
    : lpStream(s), iNext(offset), iEnd(end) {}

int ZQXZipCursor::Read(void* dst, int n) {
    unsigned char* out = static_cast<unsigned char*>(dst);
    while (n > 0) {
        // Also true before the first read, when both are 0, so that call fills the buffer.
        if (iPos == iBuf.size()) {
            // A region of 70000 bytes is taken as 65536 and then 4464; after that block is 0 and
            // the read fails.
            int64_t block = std::min(kBlock, iEnd - iNext);
            if (block <= 0 || iNext > 0x7fffffff || lpStream->Seek(static_cast<int>(iNext), 0) != 0) {
                return -1;
            }
            iBuf.resize(static_cast<size_t>(block));
            if (lpStream->Read(iBuf.data(), 1, static_cast<int>(block)) != block) return -1;
            iNext += block;
            iPos = 0;
        }
        size_t k = std::min(static_cast<size_t>(n), iBuf.size() - iPos);
        std::memcpy(out, &iBuf[iPos], k);
        iPos += k;
        out += k;
        n -= static_cast<int>(k);
    }
    return 0;
}
