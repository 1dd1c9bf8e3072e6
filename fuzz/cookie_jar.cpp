// Fuzzes the cookie-jar file: any bytes load into a jar (keeping the
// complete records before a damaged one), which then answers and saves.
#include <cstddef>
#include <cstdint>

#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZQXDataBuf bytes;
    bytes.PackData(data, static_cast<int>(size));
    ZQXMemStream* in = ZQXMemStream::Create(bytes, 0);
    ZQXDomain* jar = ZQXDomain::Create();
    jar->LoadFmStream(in);
    in->Close();
    ZQXString value;
    jar->GetCookie(ZQXString("a"), value);
    jar->GetCookieURI(ZQXString("&"));
    ZQXDataBuf none;
    ZQXMemStream* out = ZQXMemStream::Create(none, 0);
    jar->SaveToStream(out);
    out->Close();
    jar->Release();
    return 0;
}
