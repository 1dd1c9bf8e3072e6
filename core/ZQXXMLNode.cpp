// Tree links, attributes and release of XML nodes.
#include <vector>

#include "ZQXVector.h"
#include "ZQXXML.h"

ZQXXMLNode* ZQXXMLNode::Create() {
    return new ZQXXMLNode();
}

ZQXXMLNode::~ZQXXMLNode() {
    Free();
}

void ZQXXMLNode::Releasei() {
    delete this;
}

void ZQXXMLNode::DropChildren(std::vector<ZQXXMLNode*>& dying) {
    while (ZQXXMLNode* c = lpChild) {
        lpChild = c->lpNext;
        if (lpChild) lpChild->lpPrev = nullptr;
        c->lpParent = nullptr;
        c->lpNext = nullptr;
        c->lpPrev = nullptr;
        if (--c->iRefCount <= 0) dying.push_back(c);
    }
    lpLastChild = nullptr;
}

void ZQXXMLNode::DropAttribs() {
    if (lpAttribs) {
        lpAttribs->Release();
        lpAttribs = nullptr;
    }
}

void ZQXXMLNode::Free() {
    std::vector<ZQXXMLNode*> dying;
    DropChildren(dying);
    lpParent = nullptr;
    lpNext = nullptr;
    lpPrev = nullptr;
    DropAttribs();
    // What each dying node's own Free would do, done here level by level.
    while (!dying.empty()) {
        ZQXXMLNode* n = dying.back();
        dying.pop_back();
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

ZQXHashEnum* ZQXXMLNode::GetAttribEnum() {
    return lpAttribs ? lpAttribs->StartEnum() : nullptr;
}

int ZQXXMLNode::GetAttrib(const ZQXString& name, ZQXString& value) {
    ZQXObject* v = lpAttribs ? lpAttribs->Get(name) : nullptr;
    if (!v) {
        value.Empty();
        return -1;
    }
    value = v->ToString();
    return 0;
}

void ZQXXMLNode::SetAttrib(const ZQXString& name, const ZQXString& value) {
    if (!lpAttribs) lpAttribs = ZQXHashTable::Create(4);
    ZQXString* v = ZQXString::Create(value);
    lpAttribs->Set(name, v);
    v->Release();
}
