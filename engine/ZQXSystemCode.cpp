#include <vector>

#include "ZQXSHACode.h"
#include "ZQXSystem.h"
#include "ZQXText.h"

namespace {

// Overwrites bytes so that the compiler cannot drop the stores as dead.
void WipeBytes(void* data, size_t n) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (n--)
        *p++ = 0;
}

} // namespace

ZQXString ZQXSystem::ShortCode(const ZQXString& text) {
    // Only the low byte of each unit is hashed.
    const int n = text.Len();
    std::vector<char> bytes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(*text(i) & 0xFF);
    uint32_t digest[5];
    ZQXSHACode::SHA(bytes.data(), n, digest);
    WipeBytes(bytes.data(), bytes.size());

    ZQXString hex;
    hex.Format(ZQX_T("%x"), digest[0]);
    WipeBytes(digest, sizeof digest);
    ZQXString code = hex.ToUpperCase();
    ZQXSystem::WipeText(hex);
    return code;
}

void ZQXSystem::WipeText(ZQXString& text) {
    if (text.iText.Data()) WipeBytes(text.iText.Data(), sizeof(unsigned short) * text.iText.iArrayMax);
    text.Empty();
}
