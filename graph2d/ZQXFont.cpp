#include "ZQXFont.h"

int ZQXFont::DrawString(ZQXCanvas*, int, int, const ZQXString&) {
    return -1;
}
