#pragma once
#include <memory>

#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXCookieLedger;
class ZQXDate;

// The cookie jar of one host. Reference-counted; its file form is written by
// SaveToStream and read back by LoadFmStream (both ZQXObject operations).
class ZQXDomain : public ZQXObject {
public:
    ZQXString sName; // the host

    // Replaces or adds the cookie. An expiry of 0 or below never expires;
    // noURI 1 keeps the cookie out of the cookie text added to URLs. 0, or
    // -1 when the jar's limits refuse it (one line says why).
    virtual int SetCookie(const ZQXString& name, ZQXString value, const ZQXDate& expiry, int noURI) = 0;
    // 0 and the value for a live cookie; -2 and "" for an expired one; -1 and
    // "" for a missing one.
    virtual int GetCookie(const ZQXString& name, ZQXString& out) = 0;
    virtual int ClearCookies() = 0;

    // ---- Cookies and domains: added by the network library (ZQXCookie.h) ----
    ZQXString sFilePath; // where the engine loads and saves the jar
    ZQXString sSession;  // the page's "setSession" text; in memory only, never in the file
    // The engine's count of every jar's bytes and hosts, which the jar keeps
    // current; none for a jar of its own (the limits of one jar still hold).
    std::shared_ptr<ZQXCookieLedger> lpLedger;

    // A new empty jar of the network library (ZQXGenDomain), one reference.
    static ZQXDomain* Create();
    // The line of a cookie refused for host (why, and where the running
    // script stands); -1.
    static int Refuse(const ZQXString& host, const ZQXString& name, const char* why);
    static const char* const kTooLong; // the reason a cookie over 4096 bytes gets
    // The jar's live cookies as URL text: name=value pairs, percent-encoded,
    // joined by separator; empty values, expired cookies and noURI ones are
    // left out. A jar without that knowledge has none to give.
    virtual ZQXString GetCookieURI(const ZQXString&) { return ZQXString(); }
    // Whether the jar holds no cookie (a jar without that knowledge says no:
    // it is saved as it always was).
    virtual bool HoldsNone() const { return false; }
    // ---- end of the network library's block ----
};
