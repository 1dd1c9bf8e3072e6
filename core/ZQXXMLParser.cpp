// The content and tag readers that build a node's children from XML text.
#include <vector>

#include "ZQXXML.h"
#include "ZQXXMLStore.h"
#include "ZQXXMLText.h"

namespace {

// Whether "</" + name + ">" stands at lt. Names read from tags hold no ">",
// so the comparison stops at the first ">" after lt at the latest.
bool IsClosingTag(const ZQXXMLCursor& c, int lt, const unsigned short* u, int n) {
    if (!c.Match(lt, "</")) return false;
    int i = lt + 2;
    for (int k = 0; k < n; ++k, ++i) {
        if (i >= c.iLen || c.lpText[i] != u[k]) return false;
    }
    return i < c.iLen && c.lpText[i] == '>';
}

} // namespace

void ZQXXMLNode::ParseFmTxt(ZQXString& text) {
    ZQXXMLCursor c(text);
    ZQXXMLScratch scratch;
    // A node from a store adds its children to that store; any other
    // starts one that its new children keep.
    scratch.lpStore = lpStore;
    if (scratch.lpStore)
        scratch.lpStore->Retain();
    else
        scratch.lpStore = new ZQXXMLStore();
    ParseCursor(c, scratch);
    scratch.lpStore->Release();
    text = c.Slice(c.iPos, c.iLen);
}

void ZQXXMLNode::ParseCursor(ZQXXMLCursor& c, ZQXXMLScratch& scratch) {
    // Elements whose content is being read, innermost last. They are held by
    // their parents, not by this list.
    std::vector<ZQXXMLNode*> open(1, this);
    while (!c.AtEnd()) {
        ZQXXMLNode* n = open.back();
        // Names hold no 0 unit once read from a tag; one set by a caller may.
        const int nameLen = zqxXMLFindAny(n->lpName, 0, n->iNameLen, 0, 0, 0);
        const int lt = c.Find('<', c.iPos);
        if (lt < 0) {
            // Text after the last tag is kept as written, blanks included.
            n->AppendTextRun(c, c.iPos, c.iLen, false, scratch);
            c.iPos = c.iLen;
        } else if (lt > c.iPos) {
            n->AppendTextRun(c, c.iPos, lt, true, scratch);
            c.iPos = lt;
        } else if (c.Match(lt, "<?")) {
            n->_tag_pi(c, scratch);
        } else if (c.Match(lt, "<!--")) {
            n->_tag_comment(c, scratch);
        } else if (c.Match(lt, "<![CDATA[")) {
            n->_tag_cdata(c, scratch);
        } else if (IsClosingTag(c, lt, n->lpName, nameLen)) {
            c.iPos = lt + 3 + nameLen;
            open.pop_back();
            if (open.empty()) break; // this node's own closing tag
        } else if (ZQXXMLNode* e = n->_tag_element(c, scratch)) {
            open.push_back(e);
        }
    }
}

void ZQXXMLNode::AppendLeaf(int32_t type, const unsigned short* units, int from, int to, ZQXXMLScratch& scratch) {
    ZQXXMLNode* node = AppendNew(scratch.lpStore, type);
    if (to > from) node->SetStoreName(scratch.lpStore->Units(units + from, to - from), to - from);
}

void ZQXXMLNode::AppendTextRun(const ZQXXMLCursor& c, int from, int to, bool trim, ZQXXMLScratch& scratch) {
    if (trim) {
        while (from < to && zqxXMLIsBlank(c.lpText[from]))
            ++from;
        while (to > from && zqxXMLIsBlank(c.lpText[to - 1]))
            --to;
        if (from == to) return;
    }
    // Decoded in place in the store: references only ever shorten a run.
    unsigned short* run = scratch.lpStore->Units(c.lpText + from, to - from);
    const int n = zqxXMLEntityUnits(run, to - from);
    if (trim && n == 0) return;
    run[n] = 0;
    AppendNew(scratch.lpStore, ZQXXML_TEXT)->SetStoreName(run, n);
}

namespace {

struct Range {
    int iFrom;
    int iTo; // an empty range when not above iFrom
};

// Reads markup "<" + open ... close at the cursor: the range of the text
// between them, and the cursor moves past close. Unclosed markup takes the
// rest of the text; close overlapping open, as in "<?>", gives nothing.
Range ReadDelimited(ZQXXMLCursor& c, int openLen, const char* close, int closeLen) {
    const int from = c.iPos + openLen;
    const int at = c.Find(close, c.iPos);
    c.iPos = at < 0 ? c.iLen : at + closeLen;
    return {from, at < 0 ? c.iLen : at};
}

} // namespace

void ZQXXMLNode::_tag_pi(ZQXXMLCursor& c, ZQXXMLScratch& scratch) {
    const Range r = ReadDelimited(c, 2, "?>", 2);
    AppendLeaf(ZQXXML_PI, c.lpText, r.iFrom, r.iTo, scratch);
}

void ZQXXMLNode::_tag_comment(ZQXXMLCursor& c, ZQXXMLScratch& scratch) {
    const Range r = ReadDelimited(c, 4, "-->", 3);
    AppendLeaf(ZQXXML_COMMENT, c.lpText, r.iFrom, r.iTo, scratch);
}

void ZQXXMLNode::_tag_cdata(ZQXXMLCursor& c, ZQXXMLScratch& scratch) {
    const Range r = ReadDelimited(c, 9, "]]>", 3);
    AppendLeaf(ZQXXML_CDATA, c.lpText, r.iFrom, r.iTo, scratch);
}

ZQXXMLNode* ZQXXMLNode::_tag_element(ZQXXMLCursor& c, ZQXXMLScratch& scratch) {
    const int lt = c.iPos;
    const int gt = c.Find('>', lt);
    if (gt < 0) {
        // A start tag that never closes ends the reading; the tree so far stands.
        c.iPos = c.iLen;
        return nullptr;
    }
    const bool empty = c.lpText[gt - 1] == '/';
    ZQXXMLUnits& inner = scratch.iTag;
    inner.assign(c.lpText + lt + 1, c.lpText + (empty ? gt - 1 : gt));
    zqxXMLNormalizeUnits(inner.data(), static_cast<int>(inner.size()));
    // After normalising, the name (up to the first space) holds no blank.
    size_t space = 0;
    while (space < inner.size() && inner[space] != ' ')
        ++space;

    ZQXXMLNode* e = AppendNew(scratch.lpStore, ZQXXML_ELEMENT);
    if (space > 0) e->SetStoreName(scratch.lpStore->Units(inner.data(), static_cast<int>(space)), static_cast<int>(space));
    if (space + 1 < inner.size())
        e->ReadAttributes(inner.data() + space + 1, static_cast<int>(inner.size() - space - 1), scratch,
                          nullptr);
    c.iPos = gt + 1;
    return empty ? nullptr : e;
}
