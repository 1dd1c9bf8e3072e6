// Tree links, attributes and release of XML nodes.
#include "ZQXVector.h"
#include "ZQXXML.h"

namespace {

// Freed nodes kept for the next ones the same thread makes: a large document
// makes and frees nodes by the hundred thousand, and the C allocator's
// bookkeeping for each was a good part of a parse. Bounded, so a document
// that was once large does not hold on to its memory. Sanitizer builds keep
// nothing, so that a node used after its release is still reported.
#if defined(__SANITIZE_ADDRESS__)
#define ZQX_XML_NODE_CACHE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZQX_XML_NODE_CACHE 0
#endif
#endif
#ifndef ZQX_XML_NODE_CACHE
#define ZQX_XML_NODE_CACHE 1
#endif

#if ZQX_XML_NODE_CACHE
constexpr int kCachedNodes = 1 << 16;

struct NodeCache {
    void* lpHead = nullptr; // each cached block starts with the next one's address
    int iCount = 0;
    ~NodeCache() {
        while (void* p = lpHead) {
            lpHead = *static_cast<void**>(p);
            ::operator delete(p);
        }
    }
};

thread_local NodeCache tNodeCache;
#endif

} // namespace

void* ZQXXMLNode::operator new(size_t size) {
#if ZQX_XML_NODE_CACHE
    NodeCache& cache = tNodeCache;
    if (size == sizeof(ZQXXMLNode) && cache.lpHead) {
        void* p = cache.lpHead;
        cache.lpHead = *static_cast<void**>(p);
        --cache.iCount;
        return p;
    }
#endif
    return ::operator new(size);
}

void ZQXXMLNode::operator delete(void* p, size_t size) {
#if ZQX_XML_NODE_CACHE
    NodeCache& cache = tNodeCache;
    if (p && size == sizeof(ZQXXMLNode) && cache.iCount < kCachedNodes) {
        *static_cast<void**>(p) = cache.lpHead;
        cache.lpHead = p;
        ++cache.iCount;
        return;
    }
#else
    (void)size;
#endif
    ::operator delete(p);
}

ZQXXMLNode* ZQXXMLNode::Create() {
    return new ZQXXMLNode();
}

ZQXXMLNode::~ZQXXMLNode() {
    Free();
}

void ZQXXMLNode::Releasei() {
    delete this;
}

void ZQXXMLNode::DropChildren(ZQXXMLNode*& dying) {
    while (ZQXXMLNode* c = lpChild) {
        lpChild = c->lpNext;
        if (lpChild) lpChild->lpPrev = nullptr;
        c->lpParent = nullptr;
        c->lpPrev = nullptr;
        c->lpNext = nullptr;
        if (--c->iRefCount <= 0) {
            // Nobody reaches it any more: its sibling link can chain the queue.
            c->lpNext = dying;
            dying = c;
        }
    }
    lpLastChild = nullptr;
}

void ZQXXMLNode::DropAttribs() {
    if (lpAttribs) {
        lpAttribs->Release();
        lpAttribs = nullptr;
    }
    ZQXMem::Free(lpReadAttribs);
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
