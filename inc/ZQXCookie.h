#pragma once
#include <cstdint>

#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXVector.h"

// One cookie: name, value, expiry (milliseconds since 1970; 0 or less never
// expires) and a flag that keeps it out of URLs.
class ZQXCookie : public ZQXObject {
public:
    ZQXString sName;
    ZQXString sValue;
    ZQXDate iExpiry{0};
    int iNoURI = 0;

    static ZQXCookie* Create(const ZQXString& name, const ZQXString& value, const ZQXDate& expiry, int noURI);
    // Live at `now` when it never expires or expires later than now.
    int IsLive(int64_t now) const { return iExpiry.GetTimer() <= 0 || iExpiry.GetTimer() > now; }

    void Free() override {}
    void Releasei() override { delete this; }
    // One record of the domain file: marker 1, name, value, expiry, noURI.
    int SaveToStream(ZQXStream* stream) override;
    // Reads the record after its marker; 0, or -1 when the stream ends early.
    // A name or value longer than maxText bytes is skipped, not read, and
    // the record marked oversized.
    int LoadFmStream(ZQXStream* stream) override;
    int LoadFmStream(ZQXStream* stream, int maxText, bool& oversized);
    // Its name and value in UTF-8 bytes; its record's bytes in the file.
    int TextBytes() const;
    int RecordBytes() const;
};

// The cookie jar of one host: cookies by exact name in an 8-bucket table.
// Its file is a run of cookie records ended by a 32-bit 0; expired cookies
// are kept and written like the others and only skipped when read. It keeps
// the limits of ZQXCookieLimits (a full jar first drops its expired
// cookies); a file written before them loads with what is past them left
// out, in one line.
class ZQXGenDomain : public ZQXDomain {
public:
    ZQXHashTable iCookies{8};

    static ZQXGenDomain* Create();

    int SetCookie(const ZQXString& name, ZQXString value, const ZQXDate& expiry, int noURI) override;
    int GetCookie(const ZQXString& name, ZQXString& out) override;
    int ClearCookies() override;
    ZQXString GetCookieURI(const ZQXString& separator) override;

    void Free() override { iCookies.Clear(); }
    void Releasei() override { delete this; }
    int SaveToStream(ZQXStream* stream) override;
    int LoadFmStream(ZQXStream* stream) override;

    int Count() const { return iCookies.iItemNum; }
    bool HoldsNone() const override { return Count() == 0; }
    // The bytes of its file.
    int64_t FileBytes();

private:
    int Refuse(const ZQXString& name, const char* why);
    void DropExpired();
};
