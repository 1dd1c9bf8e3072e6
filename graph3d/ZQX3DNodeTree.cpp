#include "ZQX3DNode.h"
#include "ZQX3DTreeLinks.h"

int ZQX3DNode::CanAdopt(ZQX3DNode* child) {
    return zqx3DTreeCanAdopt(this, child) ? 1 : 0;
}

int ZQX3DNode::AppendChild(ZQX3DNode* child, const ZQXFXMATRIX& tm) {
    if (!CanAdopt(child)) return -1;
    child->SetObjTM(tm);
    ++child->iRefCount;
    zqx3DTreeLink(this, child, static_cast<ZQX3DNode*>(nullptr));
    return 0;
}

int ZQX3DNode::InsertBefore(ZQX3DNode* before, ZQX3DNode* child, const ZQXFXMATRIX& tm) {
    if (const int refused = zqx3DTreeCheckBefore(this, before)) return refused;
    if (!CanAdopt(child)) return -4;
    child->SetObjTM(tm);
    ++child->iRefCount;
    zqx3DTreeLink(this, child, before);
    return 0;
}

int ZQX3DNode::RemoveChild(ZQX3DNode* child) {
    if (const int refused = zqx3DTreeUnlink(this, child)) return refused;
    child->Release();
    return 0;
}

int ZQX3DNode::HasChild(ZQX3DNode* node) {
    return zqx3DTreeHasChild(this, node);
}

int ZQX3DNode::DetachChild(ZQX3DNode* child) {
    if (!child || child->lpFather != this) return RemoveChild(child);
    ++child->iRefCount;
    RemoveChild(child);
    child->SetObjTM(child->iWorldTM);
    child->DiscardAdjustTM(0);
    return 0;
}
