// The sub-node unit: binding to a node of the father's model in either
// load order, and the notices that follow.
#include "ZQXSGameSubNodeUnit.h"

#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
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
    // The old sub-node's reference is given back once the model is off it.
    ZQXRef<ZQX3DNode> old = ZQXRef<ZQX3DNode>::Adopt(std::exchange(lpSubNode, nullptr));
    zqxRefAssign(lpSubNode, found);
    if (old && lpNode && lpNode->GetFather() == old.Get()) old->RemoveChild(lpNode);
}

void ZQXSGameSubNodeUnit::HangModel() {
    if (lpNode && lpSubNode) lpSubNode->AppendChild(lpNode, ZQX3DMath::IdentityMatrix());
}

int ZQXSGameSubNodeUnit::OnNodeLoaded(ZQX3DNode* node) {
    if (!node) return 0;
    // "onLoad" and the children's handlers may drop the unit.
    ZQXRef<ZQXSGameSubNodeUnit> hold = zqxProtect(this);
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
    ZQXRef<ZQXSGameSubNodeUnit> hold = zqxProtect(this); // "onLoadError" may drop the unit
    NotifyLoadError(node);
    return 0;
}

namespace {

template <class Tell> void TellChildren(ZQXSGameUnit* father, Tell tell) {
    for (ZQXSGameUnit* child = father->FirstChild(); child;) {
        ZQXSGameUnit* next = child->GetNextUnit();
        // The child's handler may drop its next sibling.
        ZQXRef<ZQXSGameUnit> holdNext = zqxProtect<ZQXSGameUnit>(next);
        tell(child);
        child = next && next->GetFather() == father ? next : nullptr;
    }
}

} // namespace

void ZQXSGameSubNodeUnit::NotifyLoaded(ZQX3DNode* node) {
    // The node stays alive while "onLoad" and the children's handlers run,
    // whatever they drop.
    ZQXRef<ZQX3DNode> hold = zqxProtect(node);
    CallBack("onLoad");
    TellChildren(this, [node](ZQXSGameUnit* child) { child->OnNodeLoaded(node); });
    if (lpEnv) lpEnv->UnitLoaded(this);
}

void ZQXSGameSubNodeUnit::NotifyLoadError(ZQX3DNode* node) {
    ZQXRef<ZQX3DNode> hold = zqxProtect(node); // "onLoadError" and the children's handlers may drop it
    CallBack("onLoadError");
    TellChildren(this, [node](ZQXSGameUnit* child) { child->OnNodeLoadError(node); });
    if (lpEnv) lpEnv->UnitLoadError(this);
}
