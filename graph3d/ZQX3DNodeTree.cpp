#include "ZQX3DNode.h"

// A child may join when it exists, is in no tree and would not make a
// cycle: it is neither this node nor one of this node's ancestors.
int ZQX3DNode::CanAdopt(ZQX3DNode* child) {
    return child && !child->lpFather && child != this && !child->HasChild(this);
}

int ZQX3DNode::AppendChild(ZQX3DNode* child, const ZQXFXMATRIX& tm) {
    if (!CanAdopt(child)) return -1;
    child->SetObjTM(tm);
    child->lpFather = this;
    ++child->iRefCount;
    ZQX3DNode* last = lpFirstChild;
    while (last && last->lpNext)
        last = last->lpNext;
    child->lpPre = last;
    child->lpNext = nullptr;
    if (last)
        last->lpNext = child;
    else
        lpFirstChild = child;
    return 0;
}

int ZQX3DNode::InsertBefore(ZQX3DNode* before, ZQX3DNode* child, const ZQXFXMATRIX& tm) {
    if (!lpFirstChild || !before) return -1;
    if (before->lpFather != this) return -2;
    ZQX3DNode* c = lpFirstChild;
    while (c && c != before)
        c = c->lpNext;
    if (!c) return -3;
    if (!CanAdopt(child)) return -4;
    child->SetObjTM(tm);
    ++child->iRefCount;
    child->lpFather = this;
    child->lpNext = before;
    child->lpPre = before->lpPre;
    if (before->lpPre)
        before->lpPre->lpNext = child;
    else
        lpFirstChild = child;
    before->lpPre = child;
    return 0;
}

int ZQX3DNode::RemoveChild(ZQX3DNode* child) {
    if (!lpFirstChild) return -1;
    if (!child || child->lpFather != this) return -2;
    if (child->lpPre)
        child->lpPre->lpNext = child->lpNext;
    else
        lpFirstChild = child->lpNext;
    if (child->lpNext) child->lpNext->lpPre = child->lpPre;
    child->lpNext = child->lpPre = child->lpFather = nullptr;
    child->Release();
    return 0;
}

int ZQX3DNode::HasChild(ZQX3DNode* node) {
    for (ZQX3DNode* f = node ? node->lpFather : nullptr; f; f = f->lpFather)
        if (f == this) return 1;
    return 0;
}

int ZQX3DNode::DetachChild(ZQX3DNode* child) {
    if (!child || child->lpFather != this) return RemoveChild(child);
    ++child->iRefCount;
    RemoveChild(child);
    child->SetObjTM(child->iWorldTM);
    child->DiscardAdjustTM(0);
    return 0;
}
