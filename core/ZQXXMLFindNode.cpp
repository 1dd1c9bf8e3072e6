// Path look-up below a node.
#include <vector>

#include "ZQXXML.h"
#include "ZQXXMLText.h"

namespace {

struct Segment {
    int iFrom;
    int iLen;
};

// The names of a path: at each level one leading "/" is dropped and the
// name runs to the next "/" ("a//b" is "a", "b"; a trailing "/" leaves an
// empty last name).
std::vector<Segment> SplitPath(const ZQXXMLCursor& p) {
    std::vector<Segment> segs;
    int pos = 0;
    for (;;) {
        if (pos < p.iLen && p.lpText[pos] == '/') ++pos;
        const int slash = p.Find('/', pos);
        const int end = slash < 0 ? p.iLen : slash;
        segs.push_back({pos, end - pos});
        if (slash < 0) return segs;
        pos = slash + 1;
    }
}

bool NameMatches(const ZQXXMLNode* n, const ZQXXMLCursor& p, const Segment& s) {
    const unsigned short* name = *n->sName;
    if (zqxXMLTextLen(n->sName) != s.iLen) return false;
    for (int i = 0; i < s.iLen; ++i) {
        if (name[i] != p.lpText[s.iFrom + i]) return false;
    }
    return true;
}

} // namespace

ZQXXMLNode* ZQXXMLNode::FindNode(const ZQXString& path) {
    const ZQXXMLCursor p(path);
    const std::vector<Segment> segs = SplitPath(p);
    const size_t last = segs.size() - 1;
    // at[d] is the candidate being tried at depth d; a depth whose candidates
    // run out gives way to the next sibling one level up.
    std::vector<ZQXXMLNode*> at(segs.size());
    at[0] = lpChild;
    size_t d = 0;
    for (;;) {
        ZQXXMLNode* c = at[d];
        if (!c) {
            if (d == 0) return nullptr;
            --d;
            at[d] = at[d]->lpNext;
        } else if (d == last) {
            if (NameMatches(c, p, segs[d])) return c;
            at[d] = c->lpNext;
        } else if (c->iType == ZQXXML_ELEMENT && NameMatches(c, p, segs[d])) {
            at[++d] = c->lpChild;
        } else {
            at[d] = c->lpNext;
        }
    }
}
