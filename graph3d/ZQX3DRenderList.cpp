#include "ZQX3DRenderList.h"

#include "ZQX3DLayerHost.h"
#include "ZQXGL.h"
#include "ZQXMemBudget.h"

ZQX3DRenderList::~ZQX3DRenderList() {
    delete[] lpNodes;
}

void ZQX3DRenderList::SetupBuffer(int n) {
    delete[] lpNodes;
    lpNodes = nullptr;
    lpFree = nullptr;
    lpRoot = nullptr;
    iNodeNum = 0;
    iWalk.clear();
    if (n <= 0) return;
    n = ZQXMemBudget::Clamp("renderlist", n, 1, kMaxNodes);
    lpNodes = ZQXMemBudget::NewArray<ZQX3DRenderListNode>("renderlist", n);
    if (!lpNodes) return;
    iNodeNum = n;
    for (int i = 0; i < iNodeNum; ++i)
        lpNodes[i].lpFarther = i + 1 < iNodeNum ? &lpNodes[i + 1] : nullptr;
    lpFree = lpNodes;
    // An unbalanced tree may be as deep as the pool: walk it without recursion.
    iWalk.reserve(size_t(iNodeNum));
}

void ZQX3DRenderList::AddNode(ZQXFXVECTOR& pos, ZQX3DRenderCallback callback, void* user, int, int nearLimit) {
    ZQXFXVECTOR v = pos;
    if (lpLayer) lpLayer->Space2View(v);
    const int64_t depth = -int64_t(v.z);
    if (depth <= nearLimit || depth >= kFarLimit || !lpFree) return;
    ZQX3DRenderListNode* entry = lpFree;
    lpFree = entry->lpFarther;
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
