#include "ZQXCookie.h"
#include "ZQXHttpHubStub.h"
#include "ZQXStream.h"

ZQXDomain* ZQXDomain::Create() {
    return ZQXGenDomain::Create();
}

ZQXGenDomain* ZQXGenDomain::Create() {
    return new ZQXGenDomain;
}

int ZQXGenDomain::SetCookie(const ZQXString& name, ZQXString value, const ZQXDate& expiry, int noURI) {
    ZQXCookie* cookie = ZQXCookie::Create(name, value, expiry, noURI);
    iCookies.Set(name, cookie);
    cookie->Release();
    return 0;
}

int ZQXGenDomain::GetCookie(const ZQXString& name, ZQXString& out) {
    out.Empty();
    auto* cookie = static_cast<ZQXCookie*>(iCookies.Get(name));
    if (!cookie) return -1;
    if (!cookie->IsLive(ZQXDate::NowTime())) return -2;
    out = cookie->sValue;
    return 0;
}

int ZQXGenDomain::ClearCookies() {
    iCookies.Clear();
    return 0;
}

ZQXString ZQXGenDomain::GetCookieURI(const ZQXString& separator) {
    ZQXString text;
    int64_t now = ZQXDate::NowTime();
    ZQXHashEnum* e = iCookies.StartEnum();
    for (; e && e->Key(); e->Next()) {
        auto* cookie = static_cast<ZQXCookie*>(e->Object());
        if (!cookie || cookie->sValue.Len() == 0 || !cookie->IsLive(now) || cookie->iNoURI != 0) continue;
        if (text.Len() > 0) text += separator;
        text += ZQXHttpUtils::HttpEncodeString(cookie->sName);
        text += ZQX_T("=");
        text += ZQXHttpUtils::HttpEncodeString(cookie->sValue);
    }
    if (e) e->Close();
    return text;
}

int ZQXGenDomain::SaveToStream(ZQXStream* stream) {
    if (!stream) return 0;
    ZQXHashEnum* e = iCookies.StartEnum();
    for (; e && e->Key(); e->Next())
        if (e->Object()) e->Object()->SaveToStream(stream);
    if (e) e->Close();
    stream->WriteInt(0);
    return 0;
}

int ZQXGenDomain::LoadFmStream(ZQXStream* stream) {
    if (!stream) return 0;
    // Records while the marker reads 1; a damaged record ends the file and
    // is dropped, keeping every complete one before it.
    int marker;
    while (stream->ReadInt(marker) && marker == 1) {
        ZQXCookie* cookie = ZQXCookie::Create(ZQXString(), ZQXString(), ZQXDate(0), 0);
        int ok = cookie->LoadFmStream(stream) == 0;
        if (ok) iCookies.Set(cookie->sName, cookie);
        cookie->Release();
        if (!ok) break;
    }
    return 0;
}
