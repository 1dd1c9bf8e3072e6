#pragma once
// The father, first-child and sibling links that scene nodes and sprite
// meshes share (T has lpFather, lpFirstChild, lpPre and lpNext). The father
// holds one reference on each child; these helpers only link and check,
// and the callers count.

// 1 when self is node's father or any ancestor of it; 0 for null.
template <class T> int zqx3DTreeHasChild(const T* self, const T* node) {
    for (const T* f = node ? node->lpFather : nullptr; f; f = f->lpFather)
        if (f == self) return 1;
    return 0;
}

// A child may join when it exists, is in no tree and would not make a
// cycle: it is neither self nor one of self's ancestors.
template <class T> bool zqx3DTreeCanAdopt(const T* self, const T* child) {
    return child && !child->lpFather && child != self && !zqx3DTreeHasChild(child, self);
}

// Why before cannot take a sibling in front of it: -1 self has no children
// or before is null; -2 before's father is another; -3 before is not among
// the children; 0 when it can.
template <class T> int zqx3DTreeCheckBefore(const T* self, const T* before) {
    if (!self->lpFirstChild || !before) return -1;
    if (before->lpFather != self) return -2;
    const T* c = self->lpFirstChild;
    while (c && c != before)
        c = c->lpNext;
    return c ? 0 : -3;
}

// Links child (adopted, see above) in front of before, or last when before
// is null.
template <class T> void zqx3DTreeLink(T* self, T* child, T* before) {
    child->lpFather = self;
    child->lpNext = before;
    if (before) {
        child->lpPre = before->lpPre;
        before->lpPre = child;
    } else {
        T* last = self->lpFirstChild;
        while (last && last->lpNext)
            last = last->lpNext;
        child->lpPre = last;
    }
    if (child->lpPre)
        child->lpPre->lpNext = child;
    else
        self->lpFirstChild = child;
}

// Takes child out: -1 self has no children; -2 child is null or not a
// direct child; 0 when unlinked (its links and father cleared).
template <class T> int zqx3DTreeUnlink(T* self, T* child) {
    if (!self->lpFirstChild) return -1;
    if (!child || child->lpFather != self) return -2;
    if (child->lpPre)
        child->lpPre->lpNext = child->lpNext;
    else
        self->lpFirstChild = child->lpNext;
    if (child->lpNext) child->lpNext->lpPre = child->lpPre;
    child->lpNext = child->lpPre = child->lpFather = nullptr;
    return 0;
}
