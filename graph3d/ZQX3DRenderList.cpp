#include "ZQX3DRenderList.h"

#include <cstdint>
#include <new>

#include "ZQX3DLayerHost.h"
#include "ZQXDebug.h"
#include "ZQXGL.h"
#include "ZQXGLBatch.h"
#include "ZQXMemBudget.h"

namespace {

// Chains the n entries of block into a free list ending in next.
ZQX3DRenderListNode* Chain(ZQX3DRenderListNode* block, int n, ZQX3DRenderListNode* next) {
    for (int i = 0; i < n; ++i)
        block[i].lpFarther = i + 1 < n ? &block[i + 1] : next;
    return block;
}

// Sorts entries by view-space z, smallest (farthest) first, keeping queue
// order among equal depths: an insertion sort for a few, else a radix sort
// of the z's bytes from the lowest up (a byte every entry shares is passed
// over), so a frame costs time in proportion to its draws.
void SortFarthestFirst(std::vector<ZQX3DRenderListNode*>& v, std::vector<ZQX3DRenderListNode*>& buffer) {
    const size_t n = v.size();
    if (n < 32) {
        for (size_t i = 1; i < n; ++i) {
            ZQX3DRenderListNode* e = v[i];
            size_t j = i;
            for (; j > 0 && v[j - 1]->iViewPos.z > e->iViewPos.z; --j)
                v[j] = v[j - 1];
            v[j] = e;
        }
        return;
    }
    // Keys ascend as the signed depths do.
    auto key = [](const ZQX3DRenderListNode* e) { return uint32_t(e->iViewPos.z) ^ 0x80000000u; };
    buffer.resize(n);
    for (int shift = 0; shift < 32; shift += 8) {
        size_t count[257] = {};
        for (const ZQX3DRenderListNode* e : v)
            ++count[((key(e) >> shift) & 0xFF) + 1];
        if (count[((key(v[0]) >> shift) & 0xFF) + 1] == n) continue;
        for (int b = 1; b < 257; ++b)
            count[b] += count[b - 1];
        for (ZQX3DRenderListNode* e : v)
            buffer[count[(key(e) >> shift) & 0xFF]++] = e;
        v.swap(buffer);
    }
}

} // namespace

ZQX3DRenderList::~ZQX3DRenderList() {
    delete[] lpNodes;
}

void ZQX3DRenderList::SetupBuffer(int n) {
    delete[] lpNodes;
    lpNodes = nullptr;
    iMoreNodes.clear();
    lpFree = nullptr;
    lpRoot = nullptr;
    lpLast = nullptr;
    iNodeNum = iFirstBlock = 0;
    iWalk.clear();
    if (n <= 0) return;
    n = ZQXMemBudget::Clamp("renderlist", n, 1, kMaxNodes);
    lpNodes = ZQXMemBudget::NewArray<ZQX3DRenderListNode>("renderlist", n);
    if (!lpNodes) return;
    iNodeNum = iFirstBlock = n;
    lpFree = Chain(lpNodes, iNodeNum, nullptr);
    // Drawing a full queue then allocates nothing.
    iWalk.reserve(size_t(iNodeNum));
    iSort.reserve(size_t(iNodeNum));
}

ZQX3DRenderListNode* ZQX3DRenderList::TakeFree() {
    if (!lpFree && iNodeNum > 0 && iNodeNum < kMaxNodes) {
        // A frame queued more than the pool holds: the pool doubles once,
        // and from then on holds such frames without allocating.
        const int more = iNodeNum < kMaxNodes - iNodeNum ? iNodeNum : kMaxNodes - iNodeNum;
        ZQX3DRenderListNode* block = new (std::nothrow) ZQX3DRenderListNode[size_t(more)]();
        if (block) {
            iMoreNodes.emplace_back(block);
            lpFree = Chain(block, more, nullptr);
            iNodeNum += more;
            iWalk.reserve(size_t(iNodeNum));
            iSort.reserve(size_t(iNodeNum));
            if (!bToldGrown) {
                bToldGrown = true;
                ZQX_DPF(2, "render list: a frame queued more than %d blended draws; the list grew to %d",
                        iNodeNum - more, iNodeNum);
            }
        }
    }
    if (!lpFree && !bToldDropped) {
        bToldDropped = true;
        ZQX_DPF(2, "render list: no free entry of %d; blended draws beyond them are not drawn", iNodeNum);
    }
    ZQX3DRenderListNode* entry = lpFree;
    if (entry) lpFree = entry->lpFarther;
    return entry;
}

void ZQX3DRenderList::AddNode(ZQXFXVECTOR& pos, ZQX3DRenderCallback callback, void* user, int, int nearLimit) {
    ZQXFXVECTOR v = pos;
    if (lpLayer) lpLayer->Space2View(v);
    const int64_t depth = -int64_t(v.z);
    if (depth <= nearLimit || depth >= kFarLimit) return;
    ZQX3DRenderListNode* entry = TakeFree();
    if (!entry) return;
    entry->iViewPos = v;
    entry->lpCallback = callback;
    entry->lpUser = user;
    entry->lpNearer = nullptr;
    entry->lpFarther = nullptr;
    (lpRoot ? lpLast->lpNearer : lpRoot) = entry;
    lpLast = entry;
}

void ZQX3DRenderList::RenderNodes() {
    ZQXGL::MatrixMode(GL_MODELVIEW);
    // The queue is detached first, so that draws queued by the callbacks
    // build the next one instead of changing the queue being drawn.
    iWalk.clear();
    for (ZQX3DRenderListNode* at = lpRoot; at; at = at->lpNearer)
        iWalk.push_back(at);
    lpRoot = lpLast = nullptr;
    SortFarthestFirst(iWalk, iSort);
    // Pieces that can be queued (particles) become one draw per run of one
    // texture and style; any other draw lets the queued ones go first, so
    // the depth order holds.
    ZQXGLBatch::Scope batch(lpLayer ? lpLayer->Get3DEnv() : nullptr, false);
    // By index: a callback that queues more than the pool holds grows it,
    // and with it this vector's storage.
    for (size_t i = 0; i < iWalk.size(); ++i) {
        ZQX3DRenderListNode* entry = iWalk[i];
        if (entry->lpCallback) entry->lpCallback(entry->iViewPos, entry->lpUser, nullptr);
        entry->lpNearer = nullptr;
        entry->lpFarther = lpFree;
        lpFree = entry;
    }
    // The entries went back in depth order, scattered over the pool. With
    // nothing queued again every entry is free: after a large frame the free
    // list is laid out in memory order again, so that the next frame's
    // entries follow each other in memory.
    if (!lpRoot && iWalk.size() >= 64) RechainFree();
    iWalk.clear();
}

void ZQX3DRenderList::RechainFree() {
    if (!lpNodes) return;
    // The blocks as TakeFree made them: each as large as all before it, up
    // to the limit.
    std::vector<std::pair<ZQX3DRenderListNode*, int>>& blocks = iBlocks;
    blocks.clear();
    blocks.emplace_back(lpNodes, iFirstBlock);
    int total = iFirstBlock;
    for (const auto& more : iMoreNodes) {
        const int size = total < kMaxNodes - total ? total : kMaxNodes - total;
        blocks.emplace_back(more.get(), size);
        total += size;
    }
    ZQX3DRenderListNode* next = nullptr;
    for (size_t b = blocks.size(); b-- > 0;)
        next = Chain(blocks[b].first, blocks[b].second, next);
    lpFree = next;
}
