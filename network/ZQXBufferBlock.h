#pragma once
#include <cstdint>
#include <utility>

#include "ZQXStream.h"

// Takes the buffer's block (from malloc: the taker frees it), leaving the
// buffer empty and without one.
inline unsigned char* zqxTakeBlock(ZQXDataBuf& buf) {
    unsigned char* block = buf.lpBuf;
    buf.lpBuf = nullptr;
    buf.iBufMax = buf.iBufSize = buf.iCursor = 0;
    return block;
}

// Gives back the block a buffer grew to for one long piece of data: the
// bytes it holds move to a block of capacity (or of their size, when that
// is more), and the large block is freed.
inline void zqxShrinkBlock(ZQXDataBuf& buf, int capacity) {
    if (capacity < buf.iBufSize) capacity = buf.iBufSize;
    if (capacity >= buf.iBufMax || buf.iBufMax <= 4096) return; // small blocks stay
    ZQXDataBuf smaller;
    smaller.Reserve(capacity);
    smaller.PackData(buf.lpBuf, buf.iBufSize);
    smaller.iCursor = buf.iCursor < buf.iBufSize ? buf.iCursor : buf.iBufSize;
    std::swap(buf.lpBuf, smaller.lpBuf);
    std::swap(buf.iBufMax, smaller.iBufMax);
    std::swap(buf.iBufSize, smaller.iBufSize);
    std::swap(buf.iCursor, smaller.iCursor);
}

// Grows the buffer's block to n bytes for what a peer sends: from 1 MiB on
// the block is admitted against the memory budget (false, the buffer as it
// was, when refused); smaller ones are left to the peers' budget, which
// counts them and looks at the process as they pass each MiB, so that a
// small answer is never refused for memory a page's other blocks took.
inline bool zqxGrowPeerBlock(ZQXDataBuf& buf, int n) {
    if (n >= (1 << 20)) return buf.TryReserve(n);
    buf.Reserve(n);
    return true;
}

// Grows the buffer's block to n bytes for what a peer sends unasked (a data
// channel's frames): from 1 MiB on, only while the block fits under the
// memory limit as the script watchdog counts the process (a block from its
// allocation on, before it is written), blocks other threads are growing
// meanwhile counted too. Refused (false, the buffer as it was), the peer is
// dropped and nothing is counted against the page: memory that peers hold
// never stops its runs. Smaller blocks are left to the peers' budget.
bool zqxGrowPushedBlock(ZQXDataBuf& buf, int64_t n);
