// Reads the attributes written in a start tag.
#include <cstdint>
#include <vector>

#include "ZQXPageMem.h"
#include "ZQXVector.h"
#include "ZQXXML.h"
#include "ZQXXMLStore.h"
#include "ZQXXMLText.h"

namespace {

// The next occurrence of one quote character at or after from, remembered so
// that a tag with many attributes is scanned once, not once per attribute.
struct QuoteScan {
    unsigned short iQuote;
    int iAt = -2; // -2: not searched yet; -1: none left

    int From(const ZQXXMLCursor& c, int from) {
        if (iAt == -1 || iAt >= from) return iAt;
        iAt = c.Find(iQuote, from);
        return iAt;
    }
};

} // namespace

void ZQXXMLNode::_attribution(ZQXString& attributes) {
    const int len = zqxXMLTextLen(attributes);
    ZQXXMLScratch scratch;
    int stop = 0;
    ReadAttributes(*attributes, len, scratch, &stop);
    attributes = ZQXXMLCursor(*attributes, len).Slice(stop, len);
}

// The read-attribute block: an int32 count, then per attribute the int32
// unit counts of its name and value (-1: a string without storage, as a
// copy of nothing gives), then all their units one after another.
namespace {

int32_t* BlockLengths(void* block) {
    return static_cast<int32_t*>(block) + 1;
}

const unsigned short* BlockUnits(void* block) {
    const int32_t count = *static_cast<int32_t*>(block);
    return reinterpret_cast<const unsigned short*>(BlockLengths(block) + 2 * count);
}

ZQXString* StringOf(const unsigned short*& units, int32_t len) {
    ZQXString* s = ZQXString::Create();
    if (len >= 0) {
        s->FromText16(units, len);
        units += len;
    }
    return s;
}

} // namespace

void ZQXXMLNode::FillAttribs() {
    void* block = lpReadAttribs;
    lpReadAttribs = nullptr;
    const int32_t count = *static_cast<int32_t*>(block);
    const int32_t* lens = BlockLengths(block);
    const unsigned short* units = BlockUnits(block);
    if (count > 0 && !lpAttribs) lpAttribs = ZQXHashTable::Create(4);
    for (int32_t i = 0; i < count; ++i) {
        ZQXString* key = StringOf(units, lens[2 * i]);
        ZQXString* value = StringOf(units, lens[2 * i + 1]);
        lpAttribs->Set(key, value); // a name already present keeps its entry
        key->Release();
        value->Release();
    }
    if (!bStoreAttribs) ZQXMem::Free(block);
}

void ZQXXMLNode::ReadAttributes(const unsigned short* units, int len, ZQXXMLScratch& scratch, int* stop) {
    ZQXXMLCursor c(units, len);
    QuoteScan apos{'\''};
    QuoteScan quot{'"'};
    auto& lens = scratch.iAttribLens;
    ZQXXMLUnits& text = scratch.iAttribUnits;
    lens.clear();
    text.clear();
    // Appends the units [from, to) through filter, or -1 for an empty range.
    auto add = [&](int from, int to, int (*filter)(unsigned short*, int)) {
        if (to <= from) {
            lens.push_back(-1);
            return;
        }
        const size_t at = text.size();
        text.insert(text.end(), c.lpText + from, c.lpText + to);
        const int n = filter(text.data() + at, to - from);
        text.resize(at + static_cast<size_t>(n));
        lens.push_back(n);
    };
    while (!c.AtEnd()) {
        const int eq = c.Find('=', c.iPos);
        if (eq < 0) break; // an attribute without "=" ends the list
        const int a = apos.From(c, c.iPos);
        const int q = quot.From(c, c.iPos);
        if (a < 0 && q < 0) break; // no value can open: nothing is stored
        const bool useApos = q < 0 || (a >= 0 && a < q);
        const int open = useApos ? a : q;
        const int close = (useApos ? apos : quot).From(c, open + 1);

        add(c.iPos, eq, zqxXMLStripUnits);
        int next;
        if (close < 0) {
            lens.push_back(-1); // unclosed value: stored empty
            next = open + 1;
        } else {
            add(open + 1, close, zqxXMLEntityUnits);
            next = close + 1;
        }
        // A value quoted before its "=" would leave that "=" to be found again,
        // naming attribute after attribute with overlapping text: each "="
        // serves one attribute only.
        c.iPos = next > eq + 1 ? next : eq + 1;
    }
    if (stop) *stop = c.iPos;
    if (lens.empty()) return;
    if (lpReadAttribs) FillAttribs(); // attributes of an earlier call stay first
    const size_t count = lens.size() / 2;
    const size_t bytes = sizeof(int32_t) * (1 + lens.size()) + sizeof(unsigned short) * text.size();
    if (bytes > static_cast<size_t>(INT32_MAX)) return; // beyond any text the engine can hold
    // The parser's attributes go to its store; those of a caller's
    // _attribution to the heap, so that calling it again and again on a
    // parsed node does not keep growing the node's store.
    bStoreAttribs = scratch.lpStore != nullptr;
    void* block = bStoreAttribs ? scratch.lpStore->Take(bytes)
                                : ZQXPageMem::Realloc(nullptr, static_cast<int64_t>(bytes));
    if (!block) { // the attributes are not kept
        scratch.bRefused = true;
        return;
    }
    *static_cast<int32_t*>(block) = static_cast<int32_t>(count);
    ZQXMem::Copy(BlockLengths(block), lens.data(), static_cast<int>(sizeof(int32_t) * lens.size()));
    if (!text.empty())
        ZQXMem::Copy(const_cast<unsigned short*>(BlockUnits(block)), text.data(),
                     static_cast<int>(sizeof(unsigned short) * text.size()));
    lpReadAttribs = block;
}
