#pragma once
#include "ZQXNesting.h"
#include "ZQXRef.h"

// The father, first-child and sibling links that scene nodes, sprite
// meshes and game units share: the father holds one reference on each
// child, appends at the end of its list (there is no last-child link) and
// answers -1/-2/-3 for an insert before a sibling it cannot use. These
// helpers only link and check; the callers count.
//
// T names its links lpFather, lpFirstChild, lpPre and lpNext; a class that
// names its sibling links otherwise specialises ZQXTreeSiblings.
template <class T> struct ZQXTreeSiblings {
    static T*& Pre(T* t) { return t->lpPre; }
    static T*& Next(T* t) { return t->lpNext; }
    static const T* Next(const T* t) { return t->lpNext; }
};

// 1 when self is node's father or any ancestor of it; 0 for null.
template <class T> int zqxTreeHasChild(const T* self, const T* node) {
    for (const T* f = node ? node->lpFather : nullptr; f; f = f->lpFather)
        if (f == self) return 1;
    return 0;
}

// Levels of node's subtree, itself included. Every tree stays within the
// nesting bound, so the recursion is bounded.
template <class T> int zqxTreeHeight(const T* node) {
    using S = ZQXTreeSiblings<T>;
    int most = 0;
    for (const T* c = node->lpFirstChild; c; c = S::Next(c)) {
        const int h = zqxTreeHeight(c);
        if (h > most) most = h;
    }
    return most + 1;
}

// A child may join when it exists, is in no tree, would not make a cycle
// (it is neither self nor one of self's ancestors), neither it nor self is
// being freed (zqxMayJoin) and it keeps the tree within the nesting bound
// (logged with key when it would not).
template <class T> bool zqxTreeCanAdopt(const T* self, const T* child, const char* key = "appendChild") {
    if (!child || child->lpFather || child == self || zqxTreeHasChild(child, self)) return false;
    if (!zqxMayJoin(self, child, key)) return false;
    int depth = 1;
    for (const T* f = self->lpFather; f; f = f->lpFather)
        ++depth;
    if (ZQXNesting::Fits(depth, zqxTreeHeight(child))) return true;
    ZQXNesting::LogTooDeep(key);
    return false;
}

// Why before cannot take a sibling in front of it: -1 self has no children
// or before is null; -2 before's father is another; -3 before is not among
// the children; 0 when it can.
template <class T> int zqxTreeCheckBefore(const T* self, const T* before) {
    using S = ZQXTreeSiblings<T>;
    if (!self->lpFirstChild || !before) return -1;
    if (before->lpFather != self) return -2;
    const T* c = self->lpFirstChild;
    while (c && c != before)
        c = S::Next(c);
    return c ? 0 : -3;
}

// Links child (adopted, see above) in front of before, or last when before
// is null. A caller appending many children passes the current last one as
// last, which spares the walk to the end of the list.
template <class T> void zqxTreeLink(T* self, T* child, T* before, T* last = nullptr) {
    using S = ZQXTreeSiblings<T>;
    child->lpFather = self;
    S::Next(child) = before;
    if (before) {
        S::Pre(child) = S::Pre(before);
        S::Pre(before) = child;
    } else {
        if (!last) last = self->lpFirstChild;
        while (last && S::Next(last))
            last = S::Next(last);
        S::Pre(child) = last;
    }
    if (S::Pre(child))
        S::Next(S::Pre(child)) = child;
    else
        self->lpFirstChild = child;
}

// Takes child out: -1 self has no children; -2 child is null or not a
// direct child; 0 when unlinked (its links and father cleared).
template <class T> int zqxTreeUnlink(T* self, T* child) {
    using S = ZQXTreeSiblings<T>;
    if (!self->lpFirstChild) return -1;
    if (!child || child->lpFather != self) return -2;
    if (S::Pre(child))
        S::Next(S::Pre(child)) = S::Next(child);
    else
        self->lpFirstChild = S::Next(child);
    if (S::Next(child)) S::Pre(S::Next(child)) = S::Pre(child);
    S::Next(child) = S::Pre(child) = child->lpFather = nullptr;
    return 0;
}
