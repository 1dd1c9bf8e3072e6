#include "ZQX3DSkinNode.h"

#include "ZQX3DEnv.h"
#include "ZQX3DModelIn.h"
#include "ZQX3DMtl.h"

namespace {

const int kBoneRecordSize = 38;

// True when node is start or one of its fathers.
bool OnFatherChain(ZQX3DNode* start, ZQX3DNode* node) {
    for (ZQX3DNode* n = start; n; n = n->lpFather)
        if (n == node) return true;
    return false;
}

ZQX3DNode* RootOf(ZQX3DNode* node) {
    while (node->lpFather)
        node = node->lpFather;
    return node;
}

} // namespace

// ---- Bones ----

void ZQX3DSkinBone::Free() {
    Unbind();
}

void ZQX3DSkinBone::Unbind() {
    ZQX3DNode* node = lpNode;
    const bool held = iHeld;
    lpNode = nullptr;
    iHeld = 0;
    iSeenChange = -1;
    if (held) node->Release();
}

int ZQX3DSkinBone::LoadFmStream(ZQXStream* s) {
    s->ReadInt(); // reserved
    iNodeID = s->ReadInt();
    zqx3d_model::ReadPlacement(s, iOffsetTM);
    return iNodeID > 0 ? 0 : -1;
}

int ZQX3DSkinBone::CloneFrom(ZQX3DSkinBone* src) {
    iNodeID = src->iNodeID;
    iOffsetTM = src->iOffsetTM;
    return iNodeID > 0 ? 0 : -1;
}

void ZQX3DSkinBone::Bind(ZQX3DNode* root) {
    Unbind();
    ZQX3DNode* node = root ? root->FindNode(iNodeID) : nullptr;
    if (!node) return;
    lpNode = node;
    if (!OnFatherChain(lpSkinNode, node)) {
        ++node->iRefCount;
        iHeld = 1;
    }
}

ZQX3DNode* ZQX3DSkinBone::BoundNode() {
    if (!lpNode || iHeld) return lpNode;
    // A father may have left the chain and be gone: only compared, never
    // read, until it is found on the chain.
    return OnFatherChain(lpSkinNode, lpNode) ? lpNode : nullptr;
}

bool ZQX3DSkinBone::Refresh() {
    const int kNoNode = -2;
    ZQX3DNode* node = BoundNode();
    const int change = node ? node->iChangeCount : kNoNode;
    if (change == iSeenChange) return false;
    iSeenChange = change;
    iSkinTM = node ? ZQX3DMath::MatrixMultS(iOffsetTM, node->iWorldTM) : iOffsetTM;
    return true;
}

// ---- The skinned node ----

void ZQX3DSkinNode::ReleaseBones() {
    for (int i = 0; i < iBones.Num(); ++i)
        iBones[i]->Release();
    iBones.Free();
}

void ZQX3DSkinNode::Free() {
    ReleaseBones();
    if (ZQX3DSkinMesh* mesh = lpSkinMesh) {
        lpSkinMesh = nullptr;
        mesh->Release();
    }
    ZQX3DNode::Free();
}

int ZQX3DSkinNode::LoadFmStream(ZQXStream* s) {
    int result = ZQX3DNode::LoadFmStream(s);
    s->ReadInt(); // reserved
    const int bones = s->ReadInt();
    if (!zqx3d_model::Fits(s, bones, kBoneRecordSize)) {
        result = zqx3d_model::Damaged(s);
    } else {
        for (int i = 0; i < bones; ++i) {
            ZQX3DSkinBone* bone = ZQX3DSkinBone::Create(this);
            bone->LoadFmStream(s); // a bone with id 0 or below still counts
            iBones.AddItem(bone);
        }
    }
    if (ZQX3DSkinMesh* old = lpSkinMesh) {
        lpSkinMesh = nullptr;
        old->Release();
    }
    lpSkinMesh = new ZQX3DSkinMesh(lpEnv, this);
    const int read = lpSkinMesh->LoadFmStream(s);
    if (read == ZQX3DMesh::kNoMemory) result = kNoMemory;
    else if (read < 0 && result == 0) result = -1;
    // The base finished a root before its bones were read.
    if (!lpFather) BindBones();
    return result;
}

void ZQX3DSkinNode::BindBones() {
    ZQX3DNode* root = RootOf(this);
    for (int i = 0; i < iBones.Num(); ++i)
        iBones[i]->Bind(root);
}

void ZQX3DSkinNode::AttachEnv(ZQX3DEnv* env) {
    ZQX3DNode::AttachEnv(env);
    if (lpSkinMesh) lpSkinMesh->lpEnv = env;
}

int ZQX3DSkinNode::PostLoad() {
    BindBones();
    return ZQX3DNode::PostLoad();
}

int ZQX3DSkinNode::UpdateSkin() {
    for (int i = 0; i < iBones.Num(); ++i)
        if (iBones[i]->Refresh()) ++iUpdateCount;
    if (iUpdateCount != iLastMeshUpdate && lpSkinMesh) {
        lpSkinMesh->UpdateData();
        iLastMeshUpdate = iUpdateCount;
    }
    return 0;
}

int ZQX3DSkinNode::Render(void*) {
    if (iDisplay == 0) return 0;
    const bool blinking = BeginBlink();
    ZQX3DLayerHost* layer = lpEnv ? lpEnv->lpCurLayer : nullptr;
    if (lpMtl && lpMtl->GetBlend() == 1) {
        Defer(layer); // the node's own draw: the bind pose where it stands
    } else {
        UpdateSkin();
        ZQX3DSkinMesh* skin = lpSkinMesh && lpSkinMesh->lpSrcMesh ? lpSkinMesh : nullptr;
        // Skinned vertices are in world space already, and so is drawn a
        // low-detail mesh that takes over.
        ZQXGeomObj* mesh = PickLOD(layer, skin, nullptr);
        if (mesh && (iFlags & RENDERABLE)) DrawMesh(layer, mesh, blinking);
    }
    for (ZQX3DNode* child = lpFirstChild; child; child = child->lpNext)
        child->Render(nullptr);
    EndBlink(blinking);
    return 0;
}

int ZQX3DSkinNode::CloneFrom(ZQX3DNode* src, int deep) {
    // Bones and the deformed mesh first: the node's CloneFrom ends with
    // PostClone on a root, which binds them.
    ReleaseBones();
    if (ZQX3DSkinMesh* old = lpSkinMesh) {
        lpSkinMesh = nullptr;
        old->Release();
    }
    if (auto* skin = dynamic_cast<ZQX3DSkinNode*>(src)) {
        for (int i = 0; i < skin->iBones.Num(); ++i) {
            ZQX3DSkinBone* bone = ZQX3DSkinBone::Create(this);
            bone->CloneFrom(skin->iBones[i]);
            iBones.AddItem(bone);
        }
        if (skin->lpSkinMesh) {
            lpSkinMesh = new ZQX3DSkinMesh(lpEnv, this);
            lpSkinMesh->CloneFrom(skin->lpSkinMesh);
        }
    }
    return ZQX3DNode::CloneFrom(src, deep);
}

ZQX3DNode* ZQX3DSkinNode::Clone(int deep) {
    ZQX3DSkinNode* copy = Create(lpEnv);
    copy->CloneFrom(this, deep);
    return copy;
}

int ZQX3DSkinNode::PostClone() {
    BindBones();
    return ZQX3DNode::PostClone();
}
