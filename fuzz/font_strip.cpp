// Fuzzes the bitmap font's strip reader: any picture file (or none) makes a
// font whose glyph table measures every character without reading outside
// the strip.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "support/FuzzFolder.h"
#include "ZQXString.h"
#include "ZQXCsmFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzFolder("strip") + "/strip";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    ZQXCsmFont* font = ZQXCsmFont::Create(nullptr);
    font->LoadFont(ZQXString(path.c_str()), 32);
    unsigned short units[96];
    for (int i = 0; i < 96; ++i)
        units[i] = static_cast<unsigned short>(i * 7);
    ZQXString text(96, units);
    ZQXPoint extent;
    font->GetSubstringExtent(text, 0, text.Len(), &extent);
    for (int c = 0; c < 300; ++c)
        font->HasChar(c);
    font->Release();
    return 0;
}
