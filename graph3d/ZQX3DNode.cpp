#include "ZQX3DNode.h"

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DMesh.h"
#include "ZQX3DMtl.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXRef.h"
#include "ZQXTMAniCtrl.h"

#include <atomic>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {
// The nodes whose script holds a reference (iScriptRefs above 0). Engine
// thread only.
std::unordered_set<ZQX3DNode*>& ScriptHeld() {
    static std::unordered_set<ZQX3DNode*> held;
    return held;
}
} // namespace

namespace {
std::atomic<int> gLiveNodes{0};
} // namespace

ZQX3DNode::ZQX3DNode(ZQX3DEnv* env) : lpEnv(env), iLODDist(env ? env->iDefLODDist : 10 << 16) {
    gLiveNodes.fetch_add(1, std::memory_order_relaxed);
}

int ZQX3DNode::Live() {
    return gLiveNodes.load(std::memory_order_relaxed);
}

ZQX3DNode* ZQX3DNode::Create(ZQX3DEnv* env) {
    return new ZQX3DNode(env);
}

ZQX3DNode::~ZQX3DNode() {
    gLiveNodes.fetch_sub(1, std::memory_order_relaxed);
    // A tree the model reader made and its application dropped ends on the
    // reader's thread: no script ever held its nodes.
    if (iScriptRefs > 0) ScriptHeld().erase(this);
    DropSpark();
    delete lpAttached;
}

void ZQX3DNode::AddScriptRef() {
    if (iScriptRefs++ == 0) ScriptHeld().insert(this);
}

bool ZQX3DNode::DropScriptRef() {
    if (iScriptRefs <= 0) return false;
    if (--iScriptRefs == 0) ScriptHeld().erase(this);
    return true;
}

void ZQX3DNode::ReleaseScriptHeld(ZQX3DEnv* env) {
    // Every node is held first: one's free may release another of them.
    std::vector<std::pair<ZQXRef<ZQX3DNode>, int>> held;
    for (ZQX3DNode* node : ScriptHeld())
        if (node->lpEnv == env)
            if (ZQXRef<ZQX3DNode> hold = zqxProtect(node)) held.emplace_back(std::move(hold), 0);
    for (auto& h : held) {
        h.second = h.first->iScriptRefs;
        h.first->iScriptRefs = 0;
        ScriptHeld().erase(h.first.Get());
    }
    for (auto& h : held)
        for (int i = 0; i < h.second; ++i) h.first->Release();
}

JSContext* ZQX3DNode::JSCX() const {
    return zqx3DJSCX(lpEnv);
}

void ZQX3DNode::Free() {
    // A node freed while others still hold it stays alive through its
    // "onFree" handler and the emptying below, whatever the handler
    // releases; the hold is dropped last. A node that is being destroyed
    // cannot be held: its script object loses the native before the
    // handler runs, so script reaches nothing half freed.
    ZQXRef<ZQX3DNode> hold = zqxProtect(this);
    const bool alive = bool(hold);
    if (JSContext* cx = iJSObj.Get() ? JSCX() : nullptr) {
        JS::RootedObject obj(cx, iJSObj.Get());
        if (!alive) iJSObj.Reset();
        zqx3DCallHandler(cx, obj, "onFree", JS::HandleValueArray::empty());
    }
    iJSObj.Reset();
    iChangeCount = 0;
    ZQX3DMath::IdentityMatrix(iWorldTM);
    ZQX3DMath::IdentityMatrix(iInvTM);
    iID = 0;
    iFlags = 0;
    iUserVec1 = iUserVec2 = {0, 0, 0};
    iUserWord = 0;
    iBlink = 0;
    iBlinkColor = 0xFFFFFFFFu;
    SetMtl(nullptr);
    SetMesh(nullptr);
    SetAniCtrl(nullptr);
    while (lpFirstAdTM)
        RemoveAdTM(lpFirstAdTM);
    SetLODNode(nullptr);
    while (lpFirstChild)
        RemoveChild(lpFirstChild);
    DropSpark();
}

int ZQX3DNode::SetMtl(ZQX3DMtl* mtl) {
    zqxRefAssign(lpMtl, mtl);
    return 0;
}

int ZQX3DNode::SetAniCtrl(ZQXTMAniCtrlBase* ctrl) {
    zqxRefAssign(lpAniCtrl, ctrl);
    return 0;
}

int ZQX3DNode::SetMesh(ZQXGeomObj* mesh) {
    zqxRefAssign(lpMesh, mesh);
    return 0;
}

int ZQX3DNode::SetLODNode(ZQX3DNode* node) {
    zqxRefAssign(lpLODNode, node);
    return 0;
}

ZQXGeomObj* ZQX3DNode::GetMesh(int create) {
    if (!lpMesh && create) {
        lpMesh = ZQX3DMesh::Create(lpEnv); // its creation reference is the node's
        iFlags |= RENDERABLE;
    }
    return lpMesh;
}

ZQX3DMtl* ZQX3DNode::GetMtl(int create) {
    if (!lpMtl && create) lpMtl = ZQX3DMtl::Create(lpEnv); // its creation reference is the node's
    return lpMtl;
}

int ZQX3DNode::IsAnimated() {
    return lpAniCtrl && lpAniCtrl->GetAniRange() > 0 ? 1 : 0;
}

int ZQX3DNode::GetAniRange() {
    return lpAniCtrl ? lpAniCtrl->GetAniRange() : 0;
}

int ZQX3DNode::SetAniFrame(int frame, int transform) {
    if (lpAniCtrl) {
        iAniFrame = frame;
        ++iChangeCount;
    }
    for (ZQX3DNode* c = lpFirstChild; c; c = c->lpNext)
        if (!(c->iFlags & SOCKET)) c->SetAniFrame(frame, 0);
    if (transform) Transform(1);
    return 0;
}

ZQX3DNode* ZQX3DNode::FindNode(int id) {
    if (iID == id) return this;
    for (ZQX3DNode* c = lpFirstChild; c; c = c->lpNext)
        if (ZQX3DNode* found = c->FindNode(id)) return found;
    return nullptr;
}
