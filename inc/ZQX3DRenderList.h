#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "ZQX3DMath.h"

class ZQX3DLayerHost;

// A queued draw: gets the item's view-space position, its user pointer and
// null; it sets up its own model-view matrix.
typedef void (*ZQX3DRenderCallback)(ZQXFXVECTOR& viewPos, void* user, void* extra);

struct ZQX3DRenderListNode {
    ZQXFXVECTOR iViewPos;             // its z is the sort key
    ZQX3DRenderCallback lpCallback;
    ZQX3DRenderListNode* lpNearer;    // the entry queued after this one
    ZQX3DRenderListNode* lpFarther;   // null while queued; the free-list link while free
    void* lpUser;
};

// Draws that must follow the opaque scene, back to front: queued during the
// scene walk in queue order (a chain from lpRoot) and drawn farthest first
// by view-space depth (-z), earlier ones first among equal depths. The
// queue is sorted once, as it is drawn, by a radix sort: a frame of many
// draws costs time in proportion to their number. Entries come from a pool
// that doubles when a frame queues more draws than it holds (up to
// kMaxNodes entries; the log says so once); a depth outside (near limit,
// 150.0) drops the draw, and so does a list set up without entries or grown
// to its limit (logged once). One list belongs to each 3D layer.
class ZQX3DRenderList {
public:
    static constexpr int kFarLimit = 0x960000; // 150.0: depths from here on are dropped
    // The largest pool, asked for ("renderlist") or grown to: 65,536 entries
    // (2.6 MB with the walk's stack), far more blended draws than a frame
    // holds.
    static constexpr int kMaxNodes = 1 << 16;

    explicit ZQX3DRenderList(ZQX3DLayerHost* layer) : lpLayer(layer) {}
    virtual ~ZQX3DRenderList();
    ZQX3DRenderList(const ZQX3DRenderList&) = delete;
    ZQX3DRenderList& operator=(const ZQX3DRenderList&) = delete;

    // A fresh pool of n entries (at most kMaxNodes), all free, and an empty
    // queue; below 1, or when the memory limit refuses it (logged), none.
    void SetupBuffer(int n);
    // Queues a draw at world position pos (mapped to view space by the
    // layer) when its depth lies above nearLimit and below 150.0; a full
    // pool grows first. The fourth argument is not used.
    void AddNode(ZQXFXVECTOR& pos, ZQX3DRenderCallback callback, void* user, int, int nearLimit);
    // Draws every queued entry farthest first and empties the queue. Draws
    // queued by the callbacks wait for the next call.
    void RenderNodes();

    ZQX3DRenderListNode* lpNodes = nullptr; // the first block of the pool
    ZQX3DRenderListNode* lpFree = nullptr;
    ZQX3DRenderListNode* lpRoot = nullptr;
    int iNodeNum = 0; // entries of the whole pool
    ZQX3DLayerHost* lpLayer; // not owned

private:
    // A free entry, growing the pool when none is left; null when it cannot.
    ZQX3DRenderListNode* TakeFree();
    // With nothing queued: every entry of the pool free, in memory order.
    void RechainFree();

    // The blocks added as the pool grew: queued entries point into every
    // block, so none moves while the list lives.
    std::vector<std::unique_ptr<ZQX3DRenderListNode[]>> iMoreNodes;
    ZQX3DRenderListNode* lpLast = nullptr;          // the queue's last entry
    int iFirstBlock = 0;                            // entries of lpNodes
    std::vector<std::pair<ZQX3DRenderListNode*, int>> iBlocks; // RechainFree's list of blocks
    std::vector<ZQX3DRenderListNode*> iWalk, iSort; // the queue being drawn, and the sort's buffer
    bool bToldGrown = false;
    bool bToldDropped = false;
};
