/*
 * Splits path texts into folder, name and extension, and joins a relative path onto a base. Both
 * '/' and '@' end a folder part, so splitting and climbing over "../" share one separator search.
 * Only *= changes the string itself; * joins on a copy.
 */
#include "ZQXString.h"

namespace {

// The later of the last '/' and the last '@'.
int LastSeparator(const ZQXString& s) {
    int slash = s.LastIndexOf(ZQX_T("/"));
    int at = s.LastIndexOf(ZQX_T("@"));
    return slash > at ? slash : at;
}

} // namespace

ZQXString ZQXString::GetFileName() const {
    int p = LastSeparator(*this);
    if (p < 0) return *this;
    return Substring(p + 1, Len());
}

ZQXString ZQXString::GetFilePath() const {
    int p = LastSeparator(*this);
    if (p < 0) return ZQXString(0, **this);
    return Left(p + 1);
}

ZQXString ZQXString::GetFileExt() const {
    int d = LastIndexOf(ZQX_T("."));
    if (d < 0) return ZQXString(0, **this);
    return Substring(d + 1, Len());
}

ZQXString ZQXString::GetFileNameNoExt() const {
    ZQXString name = GetFileName();
    int d = name.LastIndexOf(ZQX_T("."));
    return d < 0 ? name : name.Left(d);
}

ZQXString& ZQXString::operator*=(const unsigned short* relText) {
    ZQXString rel(relText); // rel may point into this string
    ZQXString base(*this);
    // Without this, the first "../" would only strip the closing '/' and climb no folder.
    if (base.Len() > 0 && (*base)[base.Len() - 1] == '/') base = base.Left(base.Len() - 1);

    static constexpr ZQXLiteral kUp(u"../");
    if (rel.StartWith(kUp.Units())) {
        unsigned short sep = '/';
        while (rel.StartWith(kUp.Units())) {
            rel = rel.Substring(3, rel.Len());
            int p = LastSeparator(base);
            if (p < 0) return *this = rel; // climbed past the top: rel as it stands
            // The separator last climbed over is used for the join, so "a@b" with "../c" becomes
            // "a@c".
            sep = (*base)[p];
            base = base.Left(p);
        }
        if (base.Len() == 0) return *this = rel;
        const unsigned short sepText[2] = {sep, 0};
        return *this = base + sepText + rel;
    }
    const unsigned short* r = *rel;
    // A leading '/' or a ':' as second unit replaces the base outright.
    if (r[0] == '/' || (r[0] && r[1] == ':')) return *this = rel;
    if (base.Len() == 0) return *this = rel;
    return *this = base + ZQX_T("/") + rel;
}

ZQXString ZQXString::operator*(const unsigned short* rel) const {
    ZQXString joined(*this);
    joined *= rel;
    return joined;
}
