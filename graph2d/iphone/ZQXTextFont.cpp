/*
 * Gives text fonts their default measuring results, a factory that makes the system font, and a
 * checked cast from the general font type.
 */
#include "ZQXTextFont.h"

#include <new>

ZQXTextFont* ZQXTextFont::CreateFont(unsigned long, unsigned long style, int size) {
    return new (std::nothrow) ZQXFontiPhone(style, size);
}

ZQXTextFont* ZQXTextFont::Of(ZQXFont* font) {
    return dynamic_cast<ZQXTextFont*>(font);
}

int ZQXTextFont::GetStringExtent(const ZQXString&, ZQXPoint*) {
    return 0;
}

int ZQXTextFont::GetSubstringExtent(const ZQXString&, int, int, ZQXPoint*) {
    return 0;
}

int ZQXTextFont::GetCharSize(int, ZQXPoint*) {
    return -1;
}

int ZQXTextFont::GetCharSize(unsigned short ch, int* width, int* height) {
    ZQXPoint size;
    const int result = GetCharSize(int(ch), &size);
    // Either pointer may be null when the caller wants just one dimension.
    if (width) *width = size.x;
    if (height) *height = size.y;
    return result;
}
