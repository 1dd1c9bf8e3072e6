// Untrusted bytes through every reader that parses counts: strings from a
// stream, strings and integers from a byte buffer, windows over a stream.
// None may read or allocate beyond the data it holds.
#include <cstdint>
#include <cstdlib>

#include "ZQXStream.h"
#include "ZQXString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZQXDataBuf buf;
    buf.PackData(data, static_cast<int>(size));

    ZQXMemStream* m = ZQXMemStream::Create(buf, 0);
    ZQXString s;
    for (;;) {
        int before = m->Tell();
        s.LoadFmStream(m);
        if (m->Tell() > static_cast<int>(size)) std::abort();
        if (m->Tell() == before) break; // a count cut short consumes nothing
    }

    buf.Rewind();
    while (buf.Tell() < buf.iBufSize) {
        buf.ReadStr(s);
        buf.ReadShort();
    }
    buf.PackInt(1); // after an overrun the write must stay inside the block
    if (buf.iBufSize > buf.iBufMax) std::abort();

    if (size >= 8) {
        m->Seek(0, 0);
        int offset = m->ReadInt(), length = m->ReadInt();
        ZQXSubStream* w = ZQXSubStream::Create(m, offset, length, 0);
        char chunk[64];
        int total = 0, got;
        while ((got = w->Read(chunk, 3, 21)) > 0)
            total += got * 3;
        if (total > static_cast<int>(size) || w->Tell() > w->iLength) std::abort();
        w->Close();
    }
    m->Close();
    return 0;
}
