#include "ZQXDomain.h"
#include "ZQXUIPage.h"

namespace {

const ZQXString kSchemeMark(ZQX_T("://"));

// Index just past "scheme://" (3 when the text has no scheme before it).
int SchemeEnd(const ZQXString& url) {
    const int i = url.IndexOf(kSchemeMark);
    return (i > 0 ? i : 0) + 3;
}

// Index of the first of the given characters from `from`, or -1.
int FirstOf(const ZQXString& s, const char* set, int from) {
    const unsigned short* t = *s;
    for (int i = from; i < s.Len(); ++i)
        for (const char* c = set; *c; ++c)
            if (t[i] == static_cast<unsigned short>(*c)) return i;
    return -1;
}

// text inserted at the first "?" (else the first "#", else the end).
ZQXString InsertBeforeQuery(const ZQXString& url, const ZQXString& text) {
    int at = url.IndexOf(ZQX_T("?"));
    if (at < 0) at = url.IndexOf(ZQX_T("#"));
    if (at < 0) at = url.Len();
    return url.Left(at) + text + url.Mid(at, 0x40000000);
}

// Cookie text as query text, in front of any "#" fragment.
ZQXString AddCookieQuery(const ZQXString& url, const ZQXString& cookies) {
    if (!cookies.Len()) return url;
    int hash = url.IndexOf(ZQX_T("#"));
    if (hash < 0) hash = url.Len();
    ZQXString head = url.Left(hash);
    head += url.IndexOf(ZQX_T("?")) >= 0 ? ZQX_T("&") : ZQX_T("?");
    head += cookies;
    return head + url.Mid(hash, 0x40000000);
}

// Web URLs resolve "../" within their host; the local schemes name folders
// of the engine in their "host", so there "../" may climb over it. The
// scheme in any case, as the HTTP client takes it.
bool StopsAtHost(const ZQXString& base) {
    const ZQXString scheme = base.Left(8).ToLowerCase();
    return scheme.StartWith(ZQXString("http://")) || scheme.StartWith(ZQXString("https://"));
}

} // namespace

void ZQXUIPage::SplitURL() {
    const int schemeEnd = SchemeEnd(sURL);
    // The host ends where the HTTP client ends it, so the page's cookies
    // and its relative URLs go to the server it came from.
    const int hostEnd = FirstOf(sURL, "/;?#", schemeEnd);
    sHost = hostEnd >= 0 ? sURL.Left(hostEnd) : sURL;
    const int slash = hostEnd >= 0 && sURL(hostEnd)[0] == '/' ? hostEnd : -1;
    // The folder ends at the last "/" of the path (not of a query or
    // fragment). A web URL without a path has its host for folder; on the
    // local schemes the "host" of such a URL is the page's own file
    // (res://root.zml), whose folder is the scheme's root, "res://".
    const int tail = FirstOf(sURL, "?#", sHost.Len());
    const int last = (tail >= 0 ? sURL.Left(tail) : sURL).LastIndexOf(ZQX_T("/"));
    const bool webRoot = last < sHost.Len() && sURL.IndexOf(kSchemeMark) > 0 && StopsAtHost(sURL);
    sPath = webRoot ? sHost + ZQX_T("/") : sURL.Left(last + 1);

    const int q = sURL.IndexOf(ZQX_T("?"));
    const int h = sURL.IndexOf(ZQX_T("#"));
    sSearch.Empty();
    if (q >= 0) sSearch = h > q ? sURL.Substring(q, h) : sURL.Mid(q, 0x40000000);
    sHash.Empty();
    if (h >= 0) sHash = q > h ? sURL.Substring(h, q) : sURL.Mid(h, 0x40000000);
    sPathName.Empty();
    if (slash >= 0) {
        const int end = FirstOf(sURL, ";?#", slash);
        sPathName = end >= 0 ? sURL.Substring(slash, end) : sURL.Mid(slash, 0x40000000);
    }
}

ZQXString ZQXUIPage::GenURL(const ZQXString& url) {
    if (url.IndexOf(kSchemeMark) >= 0) return url;
    if (!lpDomain) return lpFather ? lpFather->GenPageURL(url) : url;
    // A page at a local scheme's root has no folder for host: "/" is that root.
    if (url.StartWith(ZQXString("/")))
        return (sPath.EndWith(kSchemeMark) ? sPath.Left(sPath.Len() - 1) : sHost) + url;

    ZQXString rel = url;
    for (int from = 0;;) {
        const int i = rel.IndexOf(ZQX_T("./"), from);
        if (i < 0) break;
        if (i == 0 || rel(i - 1)[0] != '.') rel = rel.Left(i) + rel.Mid(i + 2, 0x40000000);
        from = i + 2;
    }
    ZQXString base = sPath.Left(sPath.Len() - 1);
    // The base keeps at least "scheme://" (and, for web URLs, the host):
    // surplus "../" are dropped. (A page at a local scheme's root has the
    // base "res:/", so the scheme's end is read from its folder.)
    const int floor = StopsAtHost(base) ? sHost.Len() : SchemeEnd(sPath) - 1;
    while (rel.StartWith(ZQXString("../"))) {
        rel = rel.Mid(3, 0x40000000);
        const int cut = base.LastIndexOf(ZQX_T("/"));
        base = base.Left(cut > floor ? cut : floor < base.Len() ? floor : base.Len());
    }
    return base + ZQX_T("/") + rel;
}

ZQXString ZQXUIPage::CompleteURL(const ZQXString& url, int withSession, int withCookies) {
    ZQXString out = url;
    if (withSession && url.IndexOf(ZQX_T(";")) < 0) {
        const ZQXString id = lpDomain ? lpDomain->sSession : ZQXString();
        out = InsertBeforeQuery(out, ZQXString(";jsessionid=") + id + ZQX_T(";mid=") + id);
    }
    if (withCookies && lpDomain && !url.StartWith(ZQXString("res://")))
        out = AddCookieQuery(out, lpDomain->GetCookieURI(ZQXString("&")));
    return out;
}

ZQXString ZQXUIPage::RequestURL(const ZQXString& url) {
    if (!lpDomain) return url;
    ZQXString out = url;
    const ZQXString& id = lpDomain->sSession;
    if (url.IndexOf(ZQX_T(".zml")) < 0 && id.Len())
        out = InsertBeforeQuery(out, ZQXString(";jsessionid=") + id + ZQX_T(";mid=") + id);
    if (!url.StartWith(ZQXString("res://"))) out = AddCookieQuery(out, lpDomain->GetCookieURI(ZQXString("&")));
    return out;
}
