/*
 * Keeps a growing byte block that is packed and read back through one cursor. iBufMax is the room,
 * iBufSize the bytes that count as data, and iCursor the place of the next read or write, so
 * packed data is read back after Rewind. The Pack methods get their place from PrepareWrite, which
 * grows the block and moves the cursor; growth may move the block, so pointers handed out earlier
 * can go stale. Reads are bounded by iBufSize and do not grow the block.
 */
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "ZQXMemBudget.h"
#include "ZQXPageMem.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXTextKit.h"

namespace {
const int kFirstBlock = 256;
}

ZQXDataBuf::ZQXDataBuf()
    : iBufMax(kFirstBlock), lpBuf(static_cast<unsigned char*>(ZQXMem::ReallocOrDie(nullptr, kFirstBlock))) {}

ZQXDataBuf::ZQXDataBuf(const ZQXDataBuf& other) : ZQXDataBuf() {
    *this = other;
}

ZQXDataBuf::~ZQXDataBuf() {
    ZQXMem::Free(lpBuf);
}

ZQXDataBuf* ZQXDataBuf::Create() {
    return new ZQXDataBuf();
}

void ZQXDataBuf::Grow(int64_t need) {
    if (need <= iBufMax) return;
    if (need > INT_MAX) {
        std::fprintf(stderr, "ZQX: byte buffer beyond 2 GB (%lld bytes)\n", static_cast<long long>(need));
        std::abort();
    }
    // MoveFrom leaves a capacity of 0, which doubling could never raise.
    int64_t cap = iBufMax > 0 ? iBufMax : kFirstBlock;
    while (cap < need)
        cap *= 2;
    // Doubling 2^30 gives 2^31, one more than an int32_t holds; need is already known to fit.
    if (cap > INT_MAX) cap = INT_MAX;
    lpBuf = static_cast<unsigned char*>(ZQXMem::GrowOrDie(lpBuf, iBufSize, cap));
    iBufMax = static_cast<int32_t>(cap);
}

// The cursor may go past the data: a read there finds nothing, and a write fills the gap with
// zeros.
void ZQXDataBuf::Advance(int64_t n) {
    int64_t c = static_cast<int64_t>(iCursor) + n;
    iCursor = c < 0 ? 0 : c > INT_MAX ? INT_MAX : static_cast<int32_t>(c);
}

unsigned char* ZQXDataBuf::PrepareWrite(int n) {
    if (n < 0) n = 0;
    // Summed in 64 bits; Grow aborts past INT_MAX, so the int addition to iCursor below cannot
    // overflow.
    Grow(static_cast<int64_t>(iBufSize > iCursor ? iBufSize : iCursor) + n);
    // A cursor beyond the data leaves a gap: zero it rather than expose
    // whatever the block held.
    if (iCursor > iBufSize) ZQXMem::Zero(lpBuf + iBufSize, iCursor - iBufSize);
    unsigned char* dst = lpBuf + iCursor;
    iCursor += n;
    if (iCursor > iBufSize) iBufSize = iCursor;
    return dst;
}

void ZQXDataBuf::Reset() {
    iBufSize = 0;
    iCursor = 0;
}

void ZQXDataBuf::Rewind() {
    iCursor = 0;
}

void ZQXDataBuf::SeekTo(int pos) {
    if (pos < 0) pos = 0;
    // Makes room only; iBufSize rises when something is written.
    Grow(pos);
    iCursor = pos;
}

void ZQXDataBuf::ReallocTo(int n) {
    Grow(n);
}

void ZQXDataBuf::AllocMore(int n) {
    Grow(static_cast<int64_t>(iBufSize) + (n > 0 ? n : 0));
}

void ZQXDataBuf::Reserve(int n) {
    if (n <= iBufMax) return;
    lpBuf = static_cast<unsigned char*>(ZQXMem::GrowOrDie(lpBuf, iBufSize, n));
    iBufMax = n;
}

// lpBuf and iBufMax change only once a block is had, so after a refusal they still describe the
// old one.
bool ZQXDataBuf::TryReserve(int n) {
    if (n <= iBufMax) return true;
    void* block = ZQXMem::GrowOrRefuse(lpBuf, iBufSize, n);
    if (!block) return false;
    lpBuf = static_cast<unsigned char*>(block);
    iBufMax = n;
    return true;
}

bool ZQXDataBuf::TryAllocMore(int n) {
    const int64_t need = static_cast<int64_t>(iBufSize) + (n > 0 ? n : 0);
    if (need <= iBufMax) return true;
    if (need > INT_MAX) {
        ZQXMemBudget::Refuse(need);
        return false;
    }
    // Doubled as Grow does, so that appending piece by piece stays linear.
    int64_t cap = iBufMax > 0 ? iBufMax : kFirstBlock;
    while (cap < need)
        cap *= 2;
    if (cap > INT_MAX) cap = INT_MAX;
    // A small block is had without a look at the process (the watchdog
    // sees those between script calls), as ZQXPageMem's are.
    if (cap < ZQXPageMem::kLookedBytes) {
        Reserve(static_cast<int>(cap));
        return true;
    }
    return TryReserve(static_cast<int>(cap));
}

void ZQXDataBuf::MoveFrom(ZQXDataBuf& other) {
    // Otherwise the Free below would release the very block to be taken.
    if (&other == this) return;
    ZQXMem::Free(lpBuf);
    lpBuf = other.lpBuf;
    iBufMax = other.iBufMax;
    iBufSize = other.iBufSize;
    iCursor = 0;
    other.lpBuf = nullptr;
    other.iBufMax = other.iBufSize = other.iCursor = 0;
}

// Low byte first whatever the machine's order: 0x01020304 is stored as 04 03 02 01, and ReadInt
// puts it together the same way.
void ZQXDataBuf::PackInt(int value) {
    const auto v = static_cast<uint32_t>(value);
    unsigned char* dst = PrepareWrite(4);
    dst[0] = static_cast<unsigned char>(v);
    dst[1] = static_cast<unsigned char>(v >> 8);
    dst[2] = static_cast<unsigned char>(v >> 16);
    dst[3] = static_cast<unsigned char>(v >> 24);
}

unsigned char* ZQXDataBuf::PackData(const void* src, int n) {
    // src inside this block must be found again after the block moves.
    const auto at = reinterpret_cast<uintptr_t>(src), lo = reinterpret_cast<uintptr_t>(lpBuf);
    const bool own = at >= lo && at < lo + static_cast<size_t>(iBufMax);
    const size_t offset = at - lo;
    unsigned char* dst = PrepareWrite(n);
    // Move rather than Copy, as a source in this block can overlap the destination.
    ZQXMem::Move(dst, own ? lpBuf + offset : src, n);
    return dst;
}

// Writes a 4-byte count of UTF-8 bytes and then the bytes, as ReadStr expects. The result is the
// size of the whole buffer, not of this string.
int ZQXDataBuf::PackStr(const ZQXString& str) {
    const int n = ZQXTextKit::GetUnicode2UTF8Num(*str, str.Len());
    PackInt(n);
    ZQXTextKit::Unicode2UTF8(*str, str.Len(), reinterpret_cast<char*>(PrepareWrite(n)), n);
    return iBufSize;
}

void ZQXDataBuf::PackSkip(int n) {
    PrepareWrite(n);
}

// A short read gives 0 but still moves the cursor by 4: with 2 bytes left it ends 2 past the data,
// so the next read does not pick up the leftover bytes.
int ZQXDataBuf::ReadInt() {
    int value = 0;
    if (static_cast<int64_t>(iCursor) + 4 <= iBufSize) {
        const unsigned char* p = lpBuf + iCursor;
        value = static_cast<int>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    }
    Advance(4);
    return value;
}

int ZQXDataBuf::ReadShort() {
    int value = 0;
    if (static_cast<int64_t>(iCursor) + 2 <= iBufSize) value = lpBuf[iCursor] | lpBuf[iCursor + 1] << 8;
    Advance(2);
    return value;
}

void ZQXDataBuf::ReadSkip(int n) {
    Advance(n);
}

int ZQXDataBuf::ReadData(void* dst, int n) {
    // Negative when the cursor is past the data, which leads to the return of 0 below.
    int left = iBufSize - iCursor;
    int k = n < left ? n : left;
    if (k <= 0) return 0;
    ZQXMem::Copy(dst, lpBuf + iCursor, k);
    iCursor += k;
    return k;
}

void ZQXDataBuf::ReadStr(ZQXString& str) {
    const int n = ReadInt();
    const int left = iBufSize - iCursor;
    // A count of 0 is a proper empty string and leaves the cursor just after the count.
    if (n <= 0 || n > left) {
        str.Empty();
        if (n != 0 && iCursor < iBufSize) iCursor = iBufSize; // malformed: consume what is held
        return;
    }
    str.FromText8(reinterpret_cast<const char*>(lpBuf + iCursor), n);
    iCursor += n;
}

void ZQXDataBuf::PopPacked(int n) {
    if (n < 0 || iBufSize < n) return;
    ZQXMem::Move(lpBuf, lpBuf + n, iBufSize - n);
    iBufSize -= n;
    // The cursor stays on the same byte: with n of 4, 10 becomes 6, while 3, whose byte is gone,
    // becomes 0.
    iCursor = iCursor > n ? iCursor - n : 0;
}

ZQXDataBuf& ZQXDataBuf::operator=(const ZQXDataBuf& other) {
    if (this == &other) return *this;
    Grow(other.iBufSize);
    ZQXMem::Copy(lpBuf, other.lpBuf, other.iBufSize);
    iBufSize = other.iBufSize;
    return *this;
}
