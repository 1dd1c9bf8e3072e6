// The content and tag readers that build a node's children from XML text.
#include <vector>

#include "ZQXPageMem.h"
#include "ZQXXML.h"
#include "ZQXXMLStore.h"
#include "ZQXXMLText.h"

namespace {

// Whether name + ">" follows the "</" at lt. Names read from tags hold no
// ">", so the comparison stops at the first ">" after lt at the latest.
bool ClosesWith(const ZQXXMLCursor& c, int lt, const ZQXString& name) {
    const unsigned short* u = *name;
    const int n = zqxXMLTextLen(name);
    int i = lt + 2;
    for (int k = 0; k < n; ++k, ++i) {
        if (i >= c.iLen || c.lpText[i] != u[k]) return false;
    }
    return i < c.iLen && c.lpText[i] == '>';
}

} // namespace

bool ZQXXMLNode::SetNameUnits(const unsigned short* units, int n) {
    // Straight into a block of the string's own exact size: no copy between.
    auto* block = static_cast<unsigned short*>(ZQXPageMem::Realloc(nullptr, 2 * (int64_t(n) + 1)));
    if (!block) {
        sName.Empty();
        return false;
    }
    ZQXMem::Copy(block, units, 2 * n);
    sName.AdoptUnits(block, n + 1);
    return true;
}

void ZQXXMLNode::ParseFmTxt(ZQXString& text) {
    ZQXXMLCursor c(text);
    ZQXXMLScratch scratch;
    // A store of their own for the new children, even below a node that has
    // one: children dropped and read again would otherwise keep growing
    // that store for as long as any of its nodes lives.
    scratch.lpStore = new ZQXXMLStore();
    ParseCursor(c, scratch);
    scratch.lpStore->Release();
    text = c.Slice(c.iPos, c.iLen);
}

void ZQXXMLNode::ParseCursor(ZQXXMLCursor& c, ZQXXMLScratch& scratch) {
    // Elements whose content is being read, innermost last. They are held by
    // their parents, not by this list.
    std::vector<ZQXXMLNode*> open(1, this);
    while (!c.AtEnd() && !scratch.bRefused) {
        // Each pass makes one node at most; past the last, only closing tags
        // are read.
        if (scratch.iNodesLeft <= 0 && !(c.Match(c.iPos, "</") && ClosesWith(c, c.iPos, open.back()->sName))) {
            scratch.bCut = true;
            break;
        }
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
            n->_tag_pi(c, scratch);
        } else if (c.Match(lt, "<!--")) {
            n->_tag_comment(c, scratch);
        } else if (c.Match(lt, "<![CDATA[")) {
            n->_tag_cdata(c, scratch);
        } else if (c.Match(lt, "</") && ClosesWith(c, lt, n->sName)) {
            c.iPos = lt + 3 + zqxXMLTextLen(n->sName);
            open.pop_back();
            if (open.empty()) break; // this node's own closing tag
        } else if (ZQXXMLNode* e = n->_tag_element(c, scratch)) {
            open.push_back(e);
        }
    }
}

void ZQXXMLNode::AppendLeaf(int32_t type, const unsigned short* units, int from, int to, ZQXXMLScratch& scratch) {
    ZQXXMLNode* node = AppendNew(scratch, type);
    if (node && to > from && !node->SetNameUnits(units + from, to - from)) scratch.bRefused = true;
}

void ZQXXMLNode::AppendTextRun(const ZQXXMLCursor& c, int from, int to, bool trim, ZQXXMLScratch& scratch) {
    if (trim) {
        while (from < to && zqxXMLIsBlank(c.lpText[from]))
            ++from;
        while (to > from && zqxXMLIsBlank(c.lpText[to - 1]))
            --to;
        if (from == to) return;
    }
    // A run with references is decoded in the scratch buffer first, so that
    // the text's own block is of its decoded length.
    const unsigned short* run = c.lpText + from;
    int n = to - from;
    if (zqxXMLFindAny(run, 0, n, '&', '&', '&') < n) {
        scratch.iTag.assign(run, run + n);
        n = zqxXMLEntityUnits(scratch.iTag.data(), n);
        if (trim && n == 0) return;
        run = scratch.iTag.data();
    }
    ZQXXMLNode* node = AppendNew(scratch, ZQXXML_TEXT);
    if (node && n > 0 && !node->SetNameUnits(run, n)) scratch.bRefused = true;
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
    const unsigned short* inner = c.lpText + lt + 1;
    const int len = (empty ? gt - 1 : gt) - (lt + 1);
    // Line feeds and tabs count as spaces: a tag holding any is read from a
    // copy where they are; most tags are read where they stand.
    if (zqxXMLFindAny(inner, 0, len, '\n', '\t', '\t') < len) {
        scratch.iTag.assign(inner, inner + len);
        zqxXMLNormalizeUnits(scratch.iTag.data(), len);
        inner = scratch.iTag.data();
    }
    // The name runs up to the first space and so holds no blank.
    const int space = zqxXMLFindAny(inner, 0, len, ' ', ' ', ' ');

    ZQXXMLNode* e = AppendNew(scratch, ZQXXML_ELEMENT);
    if (!e || (space > 0 && !e->SetNameUnits(inner, space))) {
        scratch.bRefused = true;
        return nullptr;
    }
    if (space + 1 < len) e->ReadAttributes(inner + space + 1, len - space - 1, scratch, nullptr);
    c.iPos = gt + 1;
    return empty ? nullptr : e;
}
