#include "ZQXHttpInflate.h"
#include "ZQXBufferBlock.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// Offset of the deflate data after a gzip member header, or -1 when the
// header is malformed or cut short.
int SkipGzipHeader(const unsigned char* p, int n) {
    if (n < 10 || p[0] != 31 || p[1] != 139 || p[2] != 8 || (p[3] & 0xE0) != 0) return -1;
    int flags = p[3];
    long long at = 10;
    if (flags & 4) {
        if (at + 2 > n) return -1;
        at += 2 + (p[at] | p[at + 1] << 8);
    }
    for (int bit : {8, 16}) {
        if (!(flags & bit)) continue;
        while (at < n && p[at] != 0)
            ++at;
        ++at; // the terminating zero
    }
    if (flags & 2) at += 2;
    return at <= n ? static_cast<int>(at) : -1;
}

// Whether any of n bytes is past ASCII, a word at a time.
bool AnyPastAscii(const unsigned char* p, int n) {
    uint64_t any = 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
    }
    for (; i < n; ++i)
        any |= p[i];
    return (any & 0x8080808080808080ull) != 0;
}

} // namespace

ZQXHttpInflate::ZQXHttpInflate(Coding coding, ZQXDataBuf& body, int max) : iCoding(coding), iMax(max) {
    iInput.MoveFrom(body);
}

ZQXHttpInflate::ZQXHttpInflate(ZQXDataBuf& body, ZQXPeerHold& hold)
    : iCoding(kIdentity), iMax(body.iBufSize) {
    iOutput.MoveFrom(body);
    iOutputHold.Merge(hold);
}

void ZQXHttpInflate::TakeOutput(ZQXDataBuf& out, ZQXPeerHold& hold) {
    out.MoveFrom(iOutput);
    hold.Set(0);
    hold.Merge(iOutputHold);
}

int ZQXHttpInflate::InflateAll(z_stream& z, const unsigned char* src, int n) {
    unsigned char scratch[16384];
    z.next_in = const_cast<unsigned char*>(src);
    z.avail_in = static_cast<uInt>(n);
    for (;;) {
        if (iStop.load(std::memory_order_relaxed)) return -1;
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        int rc = inflate(&z, Z_NO_FLUSH);
        int produced = static_cast<int>(sizeof scratch - z.avail_out);
        const int64_t need = int64_t(iOutput.iBufSize) + produced;
        if (need > iMax) return -3;
        if (need > iOutput.iBufMax) {
            // The block doubles as it grows, counted before it does (the
            // old one with it, until the new one holds its bytes).
            int64_t room = iOutput.iBufMax;
            while (room < need)
                room *= 2;
            if (room > iMax) room = iMax;
            if (!iOutputHold.Set(room + iOutput.iBufMax)) return -4;
            const bool had = zqxGrowPeerBlock(iOutput, static_cast<int>(room));
            iOutputHold.Set(iOutput.iBufMax);
            if (!had) return -5;
        }
        // Text learns whether it is ASCII as it inflates, while the piece
        // is at hand.
        if (iAsText && !iNonAscii) iNonAscii = AnyPastAscii(scratch, produced);
        iOutput.PackData(scratch, produced);
        if (rc == Z_STREAM_END) return 0;
        if (rc != Z_OK) return rc == Z_DATA_ERROR ? -2 : -1;
    }
}

int ZQXHttpInflate::MakeText() {
    const int n = iOutput.iBufSize;
    if (iOutput.iBufMax <= n) {
        if (!iOutputHold.Set(int64_t(n) + 1 + iOutput.iBufMax)) return -4;
        const bool had = zqxGrowPeerBlock(iOutput, n + 1);
        iOutputHold.Set(iOutput.iBufMax);
        if (!had) return -5;
    }
    unsigned char* block = zqxTakeBlock(iOutput);
    lpText = iCoding != kIdentity && !iNonAscii ? ZQXAnswerText::MakeAscii(block, n, iOutputHold)
                                                : ZQXAnswerText::Make(block, n, iOutputHold);
    return lpText ? 0 : -4;
}

int ZQXHttpInflate::Run() {
    // One body inflates (or decodes) at a time, whichever worker holds it:
    // bombs that come together take one body limit of memory, not one
    // each, and one core, not every core the frame needs too.
    static std::mutex running;
    std::lock_guard<std::mutex> hold(running);
    int rc = iCoding == kIdentity ? 0 : Inflate();
    if (rc == 0 && lpUnpack) rc = iStop.load() ? -1 : lpUnpack(iOutput, iOutputHold);
    if (rc == 0 && iAsText) rc = iStop.load() ? -1 : MakeText();
    iResult = rc == 0 || rc == -3 || rc == -4 || rc == -5 ? rc : -1;
    if (iResult != 0) {
        iOutput.Reset();
        zqxShrinkBlock(iOutput, 0);
        iOutputHold.Set(0);
        lpText.reset();
    }
    iInput.Reset();
    zqxShrinkBlock(iInput, 0);
    iDone.store(true);
    return iResult;
}

int ZQXHttpInflate::Inflate() {
    const unsigned char* src = iInput.lpBuf;
    const int n = iInput.iBufSize;
    z_stream z{};
    int rc = -1;
    if (iCoding == kGzip) {
        int at = SkipGzipHeader(src, n);
        if (at >= 0 && inflateInit2(&z, -15) == Z_OK) {
            rc = InflateAll(z, src + at, n - at);
            inflateEnd(&z);
        }
    } else if (inflateInit(&z) == Z_OK) {
        rc = InflateAll(z, src, n);
        // "deflate" is often sent as bare deflate data without the zlib
        // wrapper: read it once more as such.
        if (rc == -2 && z.total_out == 0) {
            iOutput.Reset();
            rc = inflateReset2(&z, -15) == Z_OK ? InflateAll(z, src, n) : -1;
        }
        inflateEnd(&z);
    }
    return rc;
}
