/*
 * Links and unlinks child nodes, where a link owns one reference to the child: it is taken just
 * before linking and released after unlinking, once the checks have passed.
 */
#include "ZQX3DNode.h"
#include "ZQXTreeLinks.h"

int ZQX3DNode::CanAdopt(ZQX3DNode* child) {
    return zqxTreeCanAdopt(this, child) ? 1 : 0;
}

int ZQX3DNode::AppendChild(ZQX3DNode* child, const ZQXFXMATRIX& tm) {
    return AppendAfter(nullptr, child, tm);
}

int ZQX3DNode::AppendAfter(ZQX3DNode* last, ZQX3DNode* child, const ZQXFXMATRIX& tm) {
    if (!CanAdopt(child)) return -1;
    child->SetObjTM(tm);
    ++child->iRefCount;
    zqxTreeLink(this, child, static_cast<ZQX3DNode*>(nullptr), last);
    return 0;
}

int ZQX3DNode::InsertBefore(ZQX3DNode* before, ZQX3DNode* child, const ZQXFXMATRIX& tm) {
    if (const int refused = zqxTreeCheckBefore(this, before)) return refused;
    if (!zqxTreeCanAdopt(this, child, "insertBefore")) return -4;
    child->SetObjTM(tm);
    ++child->iRefCount;
    zqxTreeLink(this, child, before);
    return 0;
}

int ZQX3DNode::RemoveChild(ZQX3DNode* child) {
    if (const int refused = zqxTreeUnlink(this, child)) return refused;
    child->Release();
    return 0;
}

int ZQX3DNode::HasChild(ZQX3DNode* node) {
    return zqxTreeHasChild(this, node);
}

int ZQX3DNode::DetachChild(ZQX3DNode* child) {
    if (!child || child->lpFather != this) return RemoveChild(child);
    // This extra reference outlives the Release in RemoveChild and passes to the caller.
    ++child->iRefCount;
    RemoveChild(child);
    // The world matrix becomes the placement, so the node stays where it was; its adjustment is
    // already in there and must not apply twice.
    child->SetObjTM(child->iWorldTM);
    child->DiscardAdjustTM(0);
    return 0;
}
