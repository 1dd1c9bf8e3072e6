// Reads the attributes written in a start tag.
#include "ZQXVector.h"
#include "ZQXXML.h"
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

void ZQXXMLNode::ReadAttributes(const unsigned short* units, int len, ZQXXMLScratch& scratch, int* stop) {
    ZQXXMLCursor c(units, len);
    QuoteScan apos{'\''};
    QuoteScan quot{'"'};
    while (!c.AtEnd()) {
        const int eq = c.Find('=', c.iPos);
        if (eq < 0) break; // an attribute without "=" ends the list
        const int a = apos.From(c, c.iPos);
        const int q = quot.From(c, c.iPos);
        if (a < 0 && q < 0) break; // no value can open: nothing is stored
        const bool useApos = q < 0 || (a >= 0 && a < q);
        const int open = useApos ? a : q;
        const int close = (useApos ? apos : quot).From(c, open + 1);

        // Key and value are built in the objects the table keeps: no
        // temporary strings.
        // An empty range leaves its string without storage, as a copy of
        // nothing does.
        ZQXXMLUnits& name = scratch.iName;
        name.assign(c.lpText + c.iPos, c.lpText + eq);
        ZQXString* key = ZQXString::Create();
        if (!name.empty())
            key->FromText16(name.data(), zqxXMLStripUnits(name.data(), static_cast<int>(name.size())));
        ZQXString* value = ZQXString::Create();
        int next;
        if (close < 0) {
            next = open + 1; // unclosed value: stored empty
        } else {
            ZQXXMLUnits& v = scratch.iValue;
            v.assign(c.lpText + open + 1, c.lpText + close);
            if (!v.empty())
                value->FromText16(v.data(), zqxXMLEntityUnits(v.data(), static_cast<int>(v.size())));
            next = close + 1;
        }
        if (!lpAttribs) lpAttribs = ZQXHashTable::Create(4);
        lpAttribs->Set(key, value); // a name already present keeps its entry
        key->Release();
        value->Release();
        // A value quoted before its "=" would leave that "=" to be found again,
        // naming attribute after attribute with overlapping text: each "="
        // serves one attribute only.
        c.iPos = next > eq + 1 ? next : eq + 1;
    }
    if (stop) *stop = c.iPos;
}
