// Reading a node tree from a model file.
#include "ZQX3DEnv.h"
#include "ZQX3DMesh.h"
#include "ZQX3DModelIn.h"
#include "ZQX3DMtl.h"
#include "ZQX3DNode.h"
#include "ZQX3DSkinNode.h"
#include "ZQXTMAniCtrl.h"

namespace {

const int kSkinChild = 2;

// The folder a model's textures are named against: the name up to its last
// "/" (the whole name when it has none).
ZQXString FolderOf(const ZQXString& name) {
    const int slash = name.LastIndexOf(*ZQXString("/"));
    return slash < 0 ? name : name.Substring(0, slash);
}

// Ends the reading as damage does, for want of memory. Always kNoMemory.
int Refused(ZQXStream* s) {
    zqx3d_model::Damaged(s);
    return ZQX3DNode::kNoMemory;
}

int Depth(ZQX3DNode* node) {
    int depth = 0;
    for (ZQX3DNode* f = node->lpFather; f; f = f->lpFather)
        ++depth;
    return depth;
}

// The nodes the file being read on this thread may still make, and how
// deep in its records the reading is (0: no file is being read).
thread_local int tNodesLeft = 0;
thread_local int tReading = 0;

struct ReadingRecord {
    ReadingRecord() {
        if (tReading++ == 0) tNodesLeft = ZQX3DNode::kMaxModelNodes - 1; // the root is one
    }
    ~ReadingRecord() { --tReading; }
};

} // namespace

int ZQX3DNode::LoadFmStream(ZQXStream* s) {
    const ReadingRecord record;
    Free();
    const int version = s->ReadInt();
    iID = s->ReadInt();
    iFlags = s->ReadInt();
    zqx3d_model::ReadPlacement(s, iObjTM);
    ++iChangeCount;

    int result = 0;
    const int hasAnimation = s->ReadInt();
    if (version >= 3 && hasAnimation) {
        ZQXCmpAniCtrl* ctrl = ZQXCmpAniCtrl::Create();
        if (ctrl->LoadFmStream(s) < 0) result = -1;
        SetAniCtrl(ctrl);
        ctrl->Release();
    }
    bFileLOD = version >= 2;
    if (bFileLOD) iLODDist = s->ReadInt();

    if (s->ReadInt()) {
        ZQX3DMtl* mtl = ZQX3DMtl::Create(lpEnv);
        SetMtl(mtl);
        mtl->Release();
        mtl->LoadFmStream(s, FolderOf(sName));
    }
    if (s->ReadInt()) {
        ZQX3DMesh* mesh = ZQX3DMesh::Create(lpEnv);
        SetMesh(mesh);
        mesh->Release();
        // A rejected record leaves an empty mesh and the node reads on; a
        // damaged one ends the model, and so does one the memory budget
        // refused.
        const int read = mesh->LoadFmStream(s);
        if (read == ZQX3DMesh::kDamaged) result = zqx3d_model::Damaged(s);
        if (read == ZQX3DMesh::kNoMemory) result = Refused(s);
    }

    const int depth = Depth(this);
    // Children are linked after the last one read: a file of a hundred
    // thousand siblings must not walk the list for each.
    ZQX3DNode* last = nullptr;
    for (int type = s->ReadInt(); type != 0; type = s->ReadInt()) {
        if (depth + 1 > kMaxModelDepth || tNodesLeft <= 0) {
            result = zqx3d_model::Damaged(s);
            break;
        }
        --tNodesLeft;
        ZQX3DNode* child = type == kSkinChild ? ZQX3DSkinNode::Create(lpEnv) : Create(lpEnv);
        child->sName = sName + ZQXString("#SubNode");
        AppendAfter(last, child, child->iObjTM);
        const int read = child->LoadFmStream(s);
        if (read < 0 && result != kNoMemory) result = read;
        if (child->iFlags & LODNODE) {
            // A later low-detail child replaces an earlier one.
            child->sName = sName + ZQXString("#LodNode");
            SetLODNode(child);
            RemoveChild(child);
        } else if (child->lpFather == this) {
            last = child;
        }
        child->Release();
    }
    if (!lpFather) PostLoad();
    return result;
}

void ZQX3DNode::AttachEnv(ZQX3DEnv* env) {
    lpEnv = env;
    if (!bFileLOD && env) iLODDist = env->iDefLODDist;
    if (lpMtl) lpMtl->AttachEnv(env);
    if (auto* mesh = dynamic_cast<ZQX3DMesh*>(lpMesh)) mesh->lpEnv = env;
    if (lpLODNode) lpLODNode->AttachEnv(env);
    for (ZQX3DNode* c = lpFirstChild; c; c = c->lpNext)
        c->AttachEnv(env);
}

int ZQX3DNode::PostLoad() {
    for (ZQX3DNode* c = lpFirstChild; c; c = c->lpNext)
        c->PostLoad();
    return 0;
}
