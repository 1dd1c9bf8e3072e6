/*
 * Keeps a stream's bytes in one buffer, which is either assigned from a ZQXDataBuf or filled by
 * draining another stream. Read and Seek work on the buffer's cursor, while Save2Stream writes the
 * whole buffer wherever the cursor stands. Close deletes the object, so it must be the last call.
 */
#include <climits>

#include "ZQXStream.h"

namespace {
const int kChunk = 65536;
}

ZQXMemStream* ZQXMemStream::Create(ZQXDataBuf& buf, int flags) {
    auto* m = new ZQXMemStream;
    m->iData = buf;
    m->iFlags = flags;
    return m;
}

ZQXMemStream* ZQXMemStream::Create(ZQXStream* src, int size) {
    if (!src) return nullptr;
    if (size == -1) {
        size = src->Remaining();
        if (size < 0) size = INT_MAX; // cannot tell: read until the source ends
    }
    auto* m = new ZQXMemStream;
    // Read in chunks so that the block grows only with bytes that really
    // arrived; the length is what the source delivered.
    ZQXDataBuf& d = m->iData;
    while (d.iBufSize < size) {
        int chunk = size - d.iBufSize < kChunk ? size - d.iBufSize : kChunk;
        // Without memory the partly filled stream is dropped and the caller gets null.
        if (!d.TryAllocMore(chunk)) {
            m->Close();
            return nullptr;
        }
        int got = src->Read(d.lpBuf + d.iBufSize, 1, chunk);
        // A source that ends or fails early is no error here: the stream holds what arrived until
        // then.
        if (got <= 0) break;
        d.iBufSize += got;
    }
    return m;
}

int ZQXMemStream::Close() {
    delete this;
    return 0;
}

int ZQXMemStream::Write(const void* buf, int size, int count) {
    if (size <= 0 || count <= 0) return 0;
    const int64_t n = static_cast<int64_t>(size) * count;
    // The product is formed in 64 bits because two ints can overflow one; a write too large stores
    // nothing.
    if (n > INT_MAX) return 0;
    iData.PackData(buf, static_cast<int>(n));
    return count;
}

int ZQXMemStream::Read(void* buf, int size, int count) {
    if (size <= 0 || count <= 0) return 0;
    const int left = iData.iBufSize - iData.iCursor;
    if (left <= 0) return 0;
    // Dividing instead of multiplying keeps k * size within left, so it cannot overflow.
    const int k = count < left / size ? count : left / size;
    iData.ReadData(buf, k * size);
    return k;
}

int ZQXMemStream::Seek(int offset, int whence) {
    const int64_t target = SeekTarget(offset, whence, iData.iCursor, iData.iBufSize);
    if (target < 0) return -1;
    iData.iCursor = static_cast<int32_t>(target);
    return 0;
}

int ZQXMemStream::Save2Stream(ZQXStream* dst) {
    if (dst && iData.iBufSize > 0) dst->Write(iData.lpBuf, iData.iBufSize, 1);
    return 0;
}
