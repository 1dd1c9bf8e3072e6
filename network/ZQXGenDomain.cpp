/*
 * Keeps one host's cookies in iCookies, keyed by name, within limits on a cookie's size, their
 * number and what lpLedger allows. SetCookie makes its checks before it stores and reports the
 * jar's new size to the ledger, as loading and clearing do. Lookups pass over expired cookies but
 * leave them in the table, where they still count in FileBytes and are saved.
 */
#include "ZQXCookie.h"
#include "ZQXCookieLedger.h"
#include "ZQXDebug.h"
#include "ZQXHttpHubStub.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXStream.h"

using namespace ZQXCookieLimits;

const char* const ZQXDomain::kTooLong = "its name and value take more than 4096 bytes";

namespace {

// A name or host as a log line shows it: a page may give megabytes.
ZQXString Shown(const ZQXString& text) {
    const int kShown = 64;
    return text.Len() <= kShown ? text : text.Left(kShown) + ZQX_T("...");
}

} // namespace

ZQXDomain* ZQXDomain::Create() {
    return ZQXGenDomain::Create();
}

ZQXGenDomain* ZQXGenDomain::Create() {
    return new ZQXGenDomain;
}

int ZQXDomain::Refuse(const ZQXString& host, const ZQXString& name, const char* why) {
    ZQX_DPF(1, "Cookie refused: host %S, cookie %S: %s%s", Shown(host), Shown(name), why,
            ZQXScriptPlace::Suffix("").c_str());
    return -1;
}

int ZQXGenDomain::Refuse(const ZQXString& name, const char* why) {
    return ZQXDomain::Refuse(sName, name, why);
}

void ZQXGenDomain::DropExpired() {
    const int64_t now = ZQXDate::NowTime();
    // Names are gathered first and removed once the walk is closed, so the table does not change
    // under its enumerator.
    ZQXStrings expired;
    ZQXHashEnum* e = iCookies.StartEnum();
    for (; e && e->Key(); e->Next()) {
        auto* cookie = static_cast<ZQXCookie*>(e->Object());
        if (cookie && !cookie->IsLive(now)) expired.AddItem(cookie->sName);
    }
    if (e) e->Close();
    for (int i = 0; i < expired.Num(); ++i)
        iCookies.Remove(expired[i]);
}

int64_t ZQXGenDomain::FileBytes() {
    int64_t bytes = kEmptyJarBytes;
    ZQXHashEnum* e = iCookies.StartEnum();
    for (; e && e->Key(); e->Next())
        if (e->Object()) bytes += static_cast<ZQXCookie*>(e->Object())->RecordBytes();
    if (e) e->Close();
    return bytes;
}

int ZQXGenDomain::SetCookie(const ZQXString& name, ZQXString value, const ZQXDate& expiry, int noURI) {
    // hold owns the creating reference, so a refusal below gives the cookie up on return.
    ZQXRef<ZQXCookie> hold = ZQXRef<ZQXCookie>::Adopt(ZQXCookie::Create(name, value, expiry, noURI));
    ZQXCookie* cookie = hold.Get();
    if (cookie->TextBytes() > kMaxCookieBytes)
        return Refuse(name, kTooLong);
    auto* old = static_cast<ZQXCookie*>(iCookies.Get(name));
    // Replacing a cookie needs no free place. A new name in a jar of 50 with 3 expired finds 47
    // after the drop and becomes the 48th. The drop runs only when old is null, so it cannot free
    // a cookie old points to.
    if (!old && Count() >= kMaxCookiesPerHost) {
        DropExpired();
        if (Count() >= kMaxCookiesPerHost) return Refuse(name, "the host keeps 50 cookies already");
    }
    // The size the jar will have: 1000 bytes with an old record of 100 and a new one of 140 give
    // 1040.
    const int64_t bytes = FileBytes() - (old ? old->RecordBytes() : 0) + cookie->RecordBytes();
    if (lpLedger) {
        if (const char* why = lpLedger->Refusal(sName, bytes)) return Refuse(name, why);
        lpLedger->Record(sName, bytes);
    }
    iCookies.Set(name, cookie);
    return 0;
}

// Returns -1 for an unknown name and -2 for an expired cookie; out is empty in both cases.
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
    if (lpLedger) lpLedger->Record(sName, kEmptyJarBytes);
    return 0;
}

ZQXString ZQXGenDomain::GetCookieURI(const ZQXString& separator) {
    ZQXString text;
    int64_t now = ZQXDate::NowTime();
    ZQXHashEnum* e = iCookies.StartEnum();
    for (; e && e->Key(); e->Next()) {
        auto* cookie = static_cast<ZQXCookie*>(e->Object());
        if (!cookie || cookie->sValue.Len() == 0 || !cookie->IsLive(now) || cookie->iNoURI != 0) continue;
        // No separator leads the text: a=1 and b=2 with "&" give "a=1&b=2".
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
    // Stands where LoadFmStream looks for the next marker: anything but 1 ends its loop.
    stream->WriteInt(0);
    return 0;
}

int ZQXGenDomain::LoadFmStream(ZQXStream* stream) {
    if (!stream) return 0;
    // Records while the marker reads 1; a damaged record ends the file and
    // is dropped, keeping every complete one before it. A jar written before
    // the limits loads with the cookies past them left out.
    int marker, dropped = 0;
    while (stream->ReadInt(marker) && marker == 1) {
        ZQXCookie* cookie = ZQXCookie::Create(ZQXString(), ZQXString(), ZQXDate(0), 0);
        bool oversized = false;
        int ok = cookie->LoadFmStream(stream, kMaxCookieBytes, oversized) == 0;
        // A cookie past the limits is only counted, and the loop goes on to the next record. A
        // name already in the table replaces its cookie even when the jar is full.
        if (ok && (oversized || cookie->TextBytes() > kMaxCookieBytes ||
                   (!iCookies.Get(cookie->sName) && Count() >= kMaxCookiesPerHost)))
            ++dropped;
        else if (ok)
            iCookies.Set(cookie->sName, cookie);
        cookie->Release();
        if (!ok) break;
    }
    if (dropped)
        ZQX_DPF(1, "Cookie jar of %S: %d cookies past the limits (4096 bytes each, 50 a host) left out", Shown(sName),
                dropped);
    if (lpLedger) lpLedger->Record(sName, FileBytes());
    return 0;
}
