// The content and tag readers that build a node's children from XML text.
#include <vector>

#include "ZQXXML.h"
#include "ZQXXMLText.h"

namespace {

// Whether "</" + name + ">" stands at lt. Names read from tags hold no ">",
// so the comparison stops at the first ">" after lt at the latest.
bool IsClosingTag(const ZQXXMLCursor& c, int lt, const ZQXString& name) {
    if (!c.Match(lt, "</")) return false;
    const int n = zqxXMLTextLen(name);
    const unsigned short* u = *name;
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
    ParseCursor(c, scratch);
    text = c.Slice(c.iPos, c.iLen);
}

void ZQXXMLNode::ParseCursor(ZQXXMLCursor& c, ZQXXMLScratch& scratch) {
    // Elements whose content is being read, innermost last. They are held by
    // their parents, not by this list.
    std::vector<ZQXXMLNode*> open(1, this);
    while (!c.AtEnd()) {
        ZQXXMLNode* n = open.back();
        const int lt = c.Find('<', c.iPos);
        if (lt < 0) {
            // Text after the last tag is kept as written, blanks included.
            n->AppendTextRun(c, c.iPos, c.iLen, false, scratch);
            c.iPos = c.iLen;
        } else if (lt > c.iPos) {
            n->AppendTextRun(c, c.iPos, lt, true, scratch);
            c.iPos = lt;
        } else if (c.Match(lt, "<?")) {
            n->_tag_pi(c);
        } else if (c.Match(lt, "<!--")) {
            n->_tag_comment(c);
        } else if (c.Match(lt, "<![CDATA[")) {
            n->_tag_cdata(c);
        } else if (IsClosingTag(c, lt, n->sName)) {
            c.iPos = lt + 3 + zqxXMLTextLen(n->sName);
            open.pop_back();
            if (open.empty()) break; // this node's own closing tag
        } else if (ZQXXMLNode* e = n->_tag_element(c, scratch)) {
            open.push_back(e);
        }
    }
}

void ZQXXMLNode::AppendLeaf(int32_t type, const unsigned short* units, int from, int to) {
    ZQXXMLNode* node = Create();
    node->iType = type;
    if (to > from) node->sName.FromText16(units + from, to - from);
    AppendChild(node);
    node->Release();
}

void ZQXXMLNode::AppendTextRun(const ZQXXMLCursor& c, int from, int to, bool trim, ZQXXMLScratch& scratch) {
    if (trim) {
        while (from < to && zqxXMLIsBlank(c.lpText[from]))
            ++from;
        while (to > from && zqxXMLIsBlank(c.lpText[to - 1]))
            --to;
        if (from == to) return;
    }
    ZQXXMLUnits& run = scratch.iValue;
    run.assign(c.lpText + from, c.lpText + to);
    const int n = zqxXMLEntityUnits(run.data(), static_cast<int>(run.size()));
    if (trim && n == 0) return;
    ZQXXMLNode* node = Create();
    node->iType = ZQXXML_TEXT;
    node->sName.FromText16(run.data(), n);
    AppendChild(node);
    node->Release();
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

void ZQXXMLNode::_tag_pi(ZQXXMLCursor& c) {
    const Range r = ReadDelimited(c, 2, "?>", 2);
    AppendLeaf(ZQXXML_PI, c.lpText, r.iFrom, r.iTo);
}

void ZQXXMLNode::_tag_comment(ZQXXMLCursor& c) {
    const Range r = ReadDelimited(c, 4, "-->", 3);
    AppendLeaf(ZQXXML_COMMENT, c.lpText, r.iFrom, r.iTo);
}

void ZQXXMLNode::_tag_cdata(ZQXXMLCursor& c) {
    const Range r = ReadDelimited(c, 9, "]]>", 3);
    AppendLeaf(ZQXXML_CDATA, c.lpText, r.iFrom, r.iTo);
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

    ZQXXMLNode* e = Create();
    if (!inner.empty()) e->sName.FromText16(inner.data(), static_cast<int>(space)); // "<>": no storage
    AppendChild(e);
    e->Release();
    if (space + 1 < inner.size())
        e->ReadAttributes(inner.data() + space + 1, static_cast<int>(inner.size() - space - 1), scratch,
                          nullptr);
    c.iPos = gt + 1;
    return empty ? nullptr : e;
}
