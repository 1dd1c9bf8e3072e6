/*
 * Presents iLength bytes of a parent stream, starting at iBase, as a read-only stream of its own.
 * iPos counts from the start of that window. Read takes bytes from wherever the parent stands, so
 * the parent must stay at iBase + iPos between calls; Create and Seek put it there.
 */
#include "ZQXStream.h"

ZQXSubStream* ZQXSubStream::Create(ZQXStream* parent, int offset, int length, int ownParent) {
    if (!parent) return nullptr;
    auto* w = new ZQXSubStream;
    w->lpParent = parent;
    w->iBase = offset;
    w->iLength = length > 0 ? length : 0;
    w->iOwnParent = ownParent;
    parent->Seek(w->iBase, 0);
    return w;
}

int ZQXSubStream::Close() {
    if (iOwnParent) lpParent->Close();
    // The object is gone after this call, so the caller must drop its pointer.
    delete this;
    return 0;
}

int ZQXSubStream::Flush() {
    return lpParent->Flush();
}

int ZQXSubStream::Write(const void*, int, int) {
    return -1;
}

int ZQXSubStream::Read(void* buf, int size, int count) {
    if (size <= 0 || count <= 0) return 0;
    const int64_t left = iLength - iPos;
    int64_t want = static_cast<int64_t>(size) * count;
    // Cut to whole elements: with 10 bytes left, 3 elements of 4 bytes shrink to 8 bytes.
    if (want > left) want = left > 0 ? (left / size) * size : 0;
    if (want == 0) return 0;
    // Byte-sized elements, so the position follows exactly what the parent
    // delivered, a partial last element included.
    int got = lpParent->Read(buf, 1, static_cast<int>(want));
    if (got < 0) got = 0;
    iPos += got;
    return got / size;
}

int ZQXSubStream::Seek(int offset, int whence) {
    int64_t target;
    switch (whence) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<int64_t>(iPos) + offset;
        break;
    case 2:
        target = static_cast<int64_t>(iLength) + offset;
        break;
    default:
        return iPos;
    }
    iPos = target < 0 ? 0 : target > iLength ? iLength : static_cast<int32_t>(target);
    lpParent->Seek(iBase + iPos, 0);
    return iPos;
}
