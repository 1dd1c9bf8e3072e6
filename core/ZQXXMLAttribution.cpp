// Reads the attributes written in a start tag.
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
    ZQXXMLCursor c(attributes);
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

        ZQXXMLUnits name(c.lpText + c.iPos, c.lpText + eq);
        ZQXString nameStr;
        nameStr.FromText16(name.data(), zqxXMLStripUnits(name.data(), static_cast<int>(name.size())));
        ZQXString value;
        int next;
        if (close < 0) {
            next = open + 1; // unclosed value: stored empty
        } else {
            ZQXXMLUnits v(c.lpText + open + 1, c.lpText + close);
            value.FromText16(v.data(), zqxXMLEntityUnits(v.data(), static_cast<int>(v.size())));
            next = close + 1;
        }
        SetAttrib(nameStr, value);
        // A value quoted before its "=" would leave that "=" to be found again,
        // naming attribute after attribute with overlapping text: each "="
        // serves one attribute only.
        c.iPos = next > eq + 1 ? next : eq + 1;
    }
    attributes = c.Slice(c.iPos, c.iLen);
}
