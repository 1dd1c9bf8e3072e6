#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXTextKit.h"

namespace {

// Reads exactly n bytes into a new block, or returns null (nothing kept)
// when the stream ends first or the allocator refuses. Where the stream
// cannot tell its length the block grows only as bytes arrive, so a
// corrupted count never forces a huge allocation.
char* ReadExactly(ZQXStream* s, int n, bool lengthKnown) {
    int cap = lengthKnown || n <= 65536 ? n : 65536;
    auto* buf = static_cast<char*>(ZQXMem::Alloc(cap));
    int got = 0;
    while (buf && got < n) {
        if (got == cap) {
            cap = cap > n / 2 ? n : cap * 2;
            auto* grown = static_cast<char*>(ZQXMem::Realloc(buf, cap));
            if (!grown) break;
            buf = grown;
        }
        int r = s->Read(buf + got, 1, cap - got);
        if (r <= 0) break;
        got += r;
    }
    if (got < n) {
        ZQXMem::Free(buf);
        return nullptr;
    }
    return buf;
}

} // namespace

int ZQXString::SaveToStream(ZQXStream* stream) {
    return SaveToStream(stream, 1);
}

int ZQXString::SaveToStream(ZQXStream* stream, int withCount) {
    if (!stream) return 0;
    const int n = ZQXTextKit::GetUnicode2UTF8Num(**this, Len());
    if (withCount) stream->WriteInt(n);
    if (n > 0) {
        auto* buf = static_cast<char*>(ZQXMem::Alloc(n));
        if (buf) {
            ZQXTextKit::Unicode2UTF8(**this, Len(), buf, n);
            stream->Write(buf, 1, n);
            ZQXMem::Free(buf);
        }
    }
    return 0;
}

int ZQXString::LoadFmStream(ZQXStream* stream) {
    Empty();
    if (!stream) return 0;
    const int n = stream->ReadInt();
    if (n <= 0) return 0;
    // A count beyond what the stream holds is corrupt: the string stays
    // empty and the stream is left just after the count.
    const int remaining = stream->Remaining();
    if (remaining >= 0 && n > remaining) return 0;
    char* buf = ReadExactly(stream, n, remaining >= 0);
    if (!buf) return 0;
    FromText8(buf, n);
    ZQXMem::Free(buf);
    return 0;
}
