/*
 * Builds cookies and turns each into a stream record and back. A record is the integer 1, the name
 * and the value as counted UTF-8 texts, the expiry as two 32-bit halves, low half first, and
 * iNoURI. LoadFmStream starts at the name, so its caller must already have read the leading 1.
 */
#include "ZQXCookie.h"
#include "ZQXCookieLedger.h"
#include "ZQXStream.h"
#include "ZQXTextKit.h"

namespace {

// A 32-bit byte count, then the UTF-8 bytes.
void WriteText(ZQXStream* s, const ZQXString& text) {
    ZQXString copy(text);
    copy.SaveToStream(s, 1);
}

// A 32-bit byte count and that many UTF-8 bytes; -1 when the count is
// negative or runs past the end of the stream. A text longer than max is
// passed over unread: 1.
int ReadText(ZQXStream* s, ZQXString& text, int max) {
    int n;
    if (!s->ReadInt(n) || n < 0) return -1;
    // A negative Remaining skips this check; a count that is too large then shows up as a short
    // read below.
    int remaining = s->Remaining();
    if (remaining >= 0 && n > remaining) return -1;
    text.Empty();
    if (n == 0) return 0;
    // Seeks from the current position, so the stream stands at the next field and the rest of the
    // record stays readable.
    if (n > max) return s->Seek(n, 1) == 0 ? 1 : -1;
    char* buf = static_cast<char*>(ZQXMem::Alloc(n));
    if (!buf) return -1;
    int got = s->Read(buf, 1, n);
    if (got == n) text.FromText8(buf, n);
    ZQXMem::Free(buf);
    return got == n ? 0 : -1;
}

} // namespace

ZQXCookie* ZQXCookie::Create(const ZQXString& name, const ZQXString& value, const ZQXDate& expiry, int noURI) {
    auto* c = new ZQXCookie;
    c->sName = name;
    c->sValue = value;
    c->iExpiry = expiry;
    c->iNoURI = noURI;
    return c;
}

int ZQXCookie::SaveToStream(ZQXStream* s) {
    s->WriteInt(1);
    WriteText(s, sName);
    WriteText(s, sValue);
    int64_t t = iExpiry.GetTimer();
    // For a timer of 0x100000002 this writes 2, and the next line writes 1.
    s->WriteInt(static_cast<int>(static_cast<uint32_t>(t)));
    s->WriteInt(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(t) >> 32)));
    s->WriteInt(iNoURI);
    return 0;
}

int ZQXCookie::TextBytes() const {
    return ZQXTextKit::GetUnicode2UTF8Num(*sName, sName.Len()) + ZQXTextKit::GetUnicode2UTF8Num(*sValue, sValue.Len());
}

int ZQXCookie::RecordBytes() const {
    return ZQXCookieLimits::kRecordOverhead + TextBytes();
}

int ZQXCookie::LoadFmStream(ZQXStream* s) {
    bool oversized = false;
    return LoadFmStream(s, 0x7FFFFFFF, oversized);
}

int ZQXCookie::LoadFmStream(ZQXStream* s, int maxText, bool& oversized) {
    int lo, hi, noURI;
    const int name = ReadText(s, sName, maxText);
    // An oversized name (1) still lets the value be read; only a broken one (-1) stops here.
    const int value = name < 0 ? -1 : ReadText(s, sValue, maxText);
    if (name < 0 || value < 0) return -1;
    oversized = name == 1 || value == 1;
    if (!s->ReadInt(lo) || !s->ReadInt(hi) || !s->ReadInt(noURI)) return -1;
    // Going through uint32_t keeps a negative lo from spreading its sign over the high half.
    iExpiry.SetTimer(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32 |
                                          static_cast<uint32_t>(lo)));
    iNoURI = noURI;
    return 0;
}
