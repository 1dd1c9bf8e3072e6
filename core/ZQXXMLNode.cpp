// Tree links, attributes and release of XML nodes.
#include <new>

#include "ZQXVector.h"
#include "ZQXXML.h"
#include "ZQXXMLStore.h"
#include "ZQXXMLText.h"

ZQXXMLNode* ZQXXMLNode::Create() {
    return new ZQXXMLNode();
}

ZQXXMLNode* ZQXXMLNode::AppendNew(ZQXXMLScratch& scratch, int32_t type) {
    ZQXXMLStore* store = scratch.lpStore;
    --scratch.iNodesLeft;
    // Default-initialised, not value-initialised: every member has its own
    // initialiser, and zeroing the whole node first would only cost time.
    void* place = store->Take(sizeof(ZQXXMLNode));
    if (!place) {
        scratch.bRefused = true;
        return nullptr;
    }
    auto* n = new (place) ZQXXMLNode;
    store->Retain();
    n->lpStore = store;
    n->iType = type;
    n->lpParent = this;
    n->lpPrev = lpLastChild;
    (lpLastChild ? lpLastChild->lpNext : lpChild) = n;
    lpLastChild = n;
    return n;
}

ZQXXMLNode::~ZQXXMLNode() {
    Free();
}

void ZQXXMLNode::Releasei() {
    ZQXXMLStore* store = lpStore;
    if (!store) {
        delete this;
        return;
    }
    // Store memory is not given back one node at a time; sanitizer builds
    // still report a node used after its release.
    this->~ZQXXMLNode();
    ASAN_POISON_MEMORY_REGION(this, sizeof(ZQXXMLNode));
    store->Release();
}

void ZQXXMLNode::DropChildren(ZQXXMLNode*& dying) {
    // The dying children go to the front of the queue in their own order, so
    // that a tree is released in the order its nodes were read: a parsed
    // tree's nodes are then visited in the order they lie in memory.
    ZQXXMLNode* head = nullptr;
    ZQXXMLNode** tail = &head;
    while (ZQXXMLNode* c = lpChild) {
        lpChild = c->lpNext;
        c->lpParent = nullptr;
        c->lpPrev = nullptr;
        c->lpNext = nullptr;
        if (--c->iRefCount <= 0) {
            // Nobody reaches it any more: its sibling link can chain the queue.
            *tail = c;
            tail = &c->lpNext;
        }
    }
    *tail = dying;
    dying = head;
    lpLastChild = nullptr;
}

void ZQXXMLNode::DropAttribs() {
    if (lpAttribs) {
        lpAttribs->Release();
        lpAttribs = nullptr;
    }
    if (!bStoreAttribs) ZQXMem::Free(lpReadAttribs);
    lpReadAttribs = nullptr;
}

void ZQXXMLNode::Free() {
    ZQXXMLNode* dying = nullptr;
    DropChildren(dying);
    lpParent = nullptr;
    lpNext = nullptr;
    lpPrev = nullptr;
    DropAttribs();
    // What each dying node's own Free would do, done here one node at a time
    // over a queue linked through the nodes themselves: no recursion, and no
    // list to grow (growing one by the hundred thousand cost the allocator
    // more than the nodes did).
    while (ZQXXMLNode* n = dying) {
        dying = n->lpNext;
        n->lpNext = nullptr;
        n->DropChildren(dying);
        n->DropAttribs();
        n->Releasei();
    }
}

int ZQXXMLNode::AppendChild(ZQXXMLNode* child) {
    if (!child || child->lpParent) return -1;
    child->lpParent = this;
    child->iRefCount += 1;
    child->lpNext = nullptr;
    child->lpPrev = lpLastChild;
    if (lpLastChild) {
        lpLastChild->lpNext = child;
    } else {
        lpChild = child;
    }
    lpLastChild = child;
    return 0;
}

int ZQXXMLNode::RemoveChild(ZQXXMLNode* child) {
    if (!child || child->lpParent != this) return -1;
    if (lpChild == child) lpChild = child->lpNext;
    if (lpLastChild == child) lpLastChild = child->lpPrev;
    if (child->lpPrev) child->lpPrev->lpNext = child->lpNext;
    if (child->lpNext) child->lpNext->lpPrev = child->lpPrev;
    child->lpParent = nullptr;
    child->lpNext = nullptr;
    child->lpPrev = nullptr;
    child->Release();
    return 0;
}

ZQXHashTable* ZQXXMLNode::Attribs() {
    if (lpReadAttribs) FillAttribs();
    return lpAttribs;
}

ZQXHashEnum* ZQXXMLNode::GetAttribEnum() {
    ZQXHashTable* table = Attribs();
    return table ? table->StartEnum() : nullptr;
}

int ZQXXMLNode::GetAttrib(const ZQXString& name, ZQXString& value) {
    ZQXHashTable* table = Attribs();
    ZQXObject* v = table ? table->Get(name) : nullptr;
    if (!v) {
        value.Empty();
        return -1;
    }
    value = v->ToString();
    return 0;
}

void ZQXXMLNode::SetAttrib(const ZQXString& name, const ZQXString& value) {
    Attribs(); // the read attributes go first
    if (!lpAttribs) lpAttribs = ZQXHashTable::Create(4);
    ZQXString* v = ZQXString::Create(value);
    lpAttribs->Set(name, v);
    v->Release();
}
