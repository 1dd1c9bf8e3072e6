#pragma once
// A font library with fixed glyph sizes for exact HUD text layouts: every
// character is 10 pixels wide, 'W' 30, and as high as the font size; '~'
// has no glyph. Glyphs sit in texture 7 as a cache's 32-texel glyphs do.
#include "ZQX3DFontLib.h"

class FixedFontLib : public ZQX3DFontLib {
public:
    int iAsks = 0;
    int InitLib(int) override { return 0; }
    int GetFontTex(ZQX3DFontStub& s) override {
        ++iAsks;
        if (s.iChar == '~') return -1;
        s.iTexture = 7;
        s.iWidth = s.iChar == 'W' ? 30 : 10;
        s.iHeight = s.iSize;
        s.iTexParamA = 0;
        s.iTexParamB = 0xFFFF;
        s.iQuadW = s.iWidth * 2048;
        s.iQuadH = -s.iHeight * 2048;
        return 0;
    }
};
