#include "ZQXCookie.h"
#include "ZQXStream.h"

namespace {

// A 32-bit byte count, then the UTF-8 bytes.
void WriteText(ZQXStream* s, const ZQXString& text) {
    ZQXString copy(text);
    copy.SaveToStream(s, 1);
}

// A 32-bit byte count and that many UTF-8 bytes; -1 when the count is
// negative or runs past the end of the stream.
int ReadText(ZQXStream* s, ZQXString& text) {
    int n;
    if (!s->ReadInt(n) || n < 0) return -1;
    int remaining = s->Remaining();
    if (remaining >= 0 && n > remaining) return -1;
    text.Empty();
    if (n == 0) return 0;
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
    s->WriteInt(static_cast<int>(static_cast<uint32_t>(t)));
    s->WriteInt(static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(t) >> 32)));
    s->WriteInt(iNoURI);
    return 0;
}

int ZQXCookie::LoadFmStream(ZQXStream* s) {
    int lo, hi, noURI;
    if (ReadText(s, sName) != 0 || ReadText(s, sValue) != 0) return -1;
    if (!s->ReadInt(lo) || !s->ReadInt(hi) || !s->ReadInt(noURI)) return -1;
    iExpiry.SetTimer(static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32 |
                                          static_cast<uint32_t>(lo)));
    iNoURI = noURI;
    return 0;
}
