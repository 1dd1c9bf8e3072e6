// The sub-node unit: binding to a node of the father's model in either
// load order, and the notices that follow.
#include "ZQXSGameSubNodeUnit.h"

#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXS3DGame.h"

ZQXSGameSubNodeUnit* ZQXSGameSubNodeUnit::Create(ZQXS3DGame* env) {
    return new ZQXSGameSubNodeUnit(env);
}

ZQXSGameSubNodeUnit::~ZQXSGameSubNodeUnit() {
    DropSubNode();
}

void ZQXSGameSubNodeUnit::Free() {
    iSubNodeID = 0;
    DropSubNode();
    ZQXSGameUnit::Free();
}

void ZQXSGameSubNodeUnit::DropSubNode() {
    ZQX3DNode* node = lpSubNode;
    lpSubNode = nullptr;
    if (node) node->Release();
}

int ZQXSGameSubNodeUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (ZQXSGameUnit::ApplyFrom(cx, desc) != 0) return -1;
    zqxGetInt32Property(cx, desc, ZQXString("subnode_id"), iSubNodeID);
    zqx3DDeleteKey(cx, desc, "subnode_id");
    return 0;
}

int ZQXSGameSubNodeUnit::Render(const ZQXFXVECTOR& eye) {
    return RenderChildren(eye);
}

int ZQXSGameSubNodeUnit::SetAniFrame(int frame) {
    if (ZQX3DNode* node = lpNode ? lpNode : lpSubNode) node->SetAniFrame(frame, 1);
    return 0;
}

// A second delivery (a foreign node reaching the unit again) binds to the
// node found in it: the first sub-node's reference is given back, and the
// own model moves over to the new sub-node.
void ZQXSGameSubNodeUnit::TakeSubNode(ZQX3DNode* found) {
    if (found == lpSubNode) return;
    ++found->iRefCount;
    ZQX3DNode* old = lpSubNode;
    lpSubNode = found;
    if (!old) return;
    if (lpNode && lpNode->GetFather() == old) old->RemoveChild(lpNode);
    old->Release();
}

void ZQXSGameSubNodeUnit::HangModel() {
    if (lpNode && lpSubNode) lpSubNode->AppendChild(lpNode, ZQX3DMath::IdentityMatrix());
}

int ZQXSGameSubNodeUnit::OnNodeLoaded(ZQX3DNode* node) {
    if (!node) return 0;
    Hold hold(this);
    if (node == lpNode) {
        iNodeLoaded = 1;
        if (!lpSubNode) return 0; // the father's model finishes the binding
        HangModel();
        NotifyLoaded(lpSubNode);
        return 0;
    }
    if (iSubNodeID == 0) return 0;
    ZQX3DNode* found = node->FindNode(iSubNodeID);
    if (!found) {
        NotifyLoadError(nullptr);
        return 0;
    }
    TakeSubNode(found);
    OnSubNodeFound(found);
    // The hook may have run scripts that freed the unit's nodes.
    if (!lpSubNode) return 0;
    if (!lpNode) {
        NotifyLoaded(lpSubNode);
        return 0;
    }
    HangModel();
    if (iNodeLoaded) NotifyLoaded(lpSubNode);
    return 0;
}

int ZQXSGameSubNodeUnit::OnNodeLoadError(ZQX3DNode* node) {
    Hold hold(this);
    NotifyLoadError(node);
    return 0;
}

namespace {

template <class Tell> void TellChildren(ZQXSGameUnit* father, Tell tell) {
    for (ZQXSGameUnit* child = father->FirstChild(); child;) {
        ZQXSGameUnit* next = child->GetNextUnit();
        ZQXSGameUnit::Hold holdNext(next);
        tell(child);
        child = next && next->GetFather() == father ? next : nullptr;
    }
}

} // namespace

void ZQXSGameSubNodeUnit::NotifyLoaded(ZQX3DNode* node) {
    // The node stays alive while scripts run, whatever they drop.
    ++node->iRefCount;
    CallBack("onLoad");
    TellChildren(this, [node](ZQXSGameUnit* child) { child->OnNodeLoaded(node); });
    if (lpEnv) lpEnv->UnitLoaded(this);
    node->Release();
}

void ZQXSGameSubNodeUnit::NotifyLoadError(ZQX3DNode* node) {
    if (node) ++node->iRefCount;
    CallBack("onLoadError");
    TellChildren(this, [node](ZQXSGameUnit* child) { child->OnNodeLoadError(node); });
    if (lpEnv) lpEnv->UnitLoadError(this);
    if (node) node->Release();
}
