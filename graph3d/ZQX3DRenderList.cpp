#include "ZQX3DRenderList.h"

#include <new>

#include "ZQX3DLayerHost.h"
#include "ZQXDebug.h"
#include "ZQXGL.h"
#include "ZQXMemBudget.h"

namespace {

// Chains the n entries of block into a free list ending in next.
ZQX3DRenderListNode* Chain(ZQX3DRenderListNode* block, int n, ZQX3DRenderListNode* next) {
    for (int i = 0; i < n; ++i)
        block[i].lpFarther = i + 1 < n ? &block[i + 1] : next;
    return block;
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
    iNodeNum = 0;
    iWalk.clear();
    if (n <= 0) return;
    n = ZQXMemBudget::Clamp("renderlist", n, 1, kMaxNodes);
    lpNodes = ZQXMemBudget::NewArray<ZQX3DRenderListNode>("renderlist", n);
    if (!lpNodes) return;
    iNodeNum = n;
    lpFree = Chain(lpNodes, iNodeNum, nullptr);
    // An unbalanced tree may be as deep as the pool: walk it without recursion.
    iWalk.reserve(size_t(iNodeNum));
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
    if (!lpRoot) {
        lpRoot = entry;
        return;
    }
    for (ZQX3DRenderListNode* at = lpRoot;;) {
        ZQX3DRenderListNode*& side = at->iViewPos.z > v.z ? at->lpFarther : at->lpNearer;
        if (!side) {
            side = entry;
            return;
        }
        at = side;
    }
}

void ZQX3DRenderList::RenderNodes() {
    ZQXGL::MatrixMode(GL_MODELVIEW);
    // The queue is detached first, so that draws queued by the callbacks
    // build the next one instead of changing the tree under the walk.
    ZQX3DRenderListNode* at = lpRoot;
    lpRoot = nullptr;
    iWalk.clear();
    while (at || !iWalk.empty()) {
        for (; at; at = at->lpFarther)
            iWalk.push_back(at);
        ZQX3DRenderListNode* entry = iWalk.back();
        iWalk.pop_back();
        at = entry->lpNearer;
        if (entry->lpCallback) entry->lpCallback(entry->iViewPos, entry->lpUser, nullptr);
        entry->lpFarther = lpFree;
        lpFree = entry;
    }
}
