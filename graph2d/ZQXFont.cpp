/*
 * Supplies fallback results for drawing and measuring text, plus an overload that splits a
 * measured size into width and height.
 */
#include "ZQXFont.h"

int ZQXFont::DrawString(ZQXCanvas*, int, int, const ZQXString&) {
    return -1;
}

int ZQXFont::GetStringExtent(const ZQXString&, ZQXPoint*) {
    return 0;
}

int ZQXFont::GetSubstringExtent(const ZQXString&, int, int, ZQXPoint*) {
    return 0;
}

int ZQXFont::GetCharSize(int, ZQXPoint*) {
    return -1;
}

int ZQXFont::GetCharSize(unsigned short ch, int* width, int* height) {
    ZQXPoint size;
    const int result = GetCharSize(int(ch), &size);
    // Either pointer may be null to skip that value.
    if (width) *width = size.x;
    if (height) *height = size.y;
    return result;
}
