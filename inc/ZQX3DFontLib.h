#pragma once

class ZQX3DEnv;
class ZQXUIEnv;
class ZQXEGLFontTexStore;

// One glyph request and its answer. The four inputs name the glyph; the
// answer gives its texture and pixel size and, for HUD text, its rectangle
// in the texture (16.16): u = iTexParamA (0), v = iTexParamB (0xFFFF, the
// top row), du = iQuadW, dv = iQuadH (pixels / texture side: / 32 for the
// usual 32-texel glyph texture; dv negative).
struct ZQX3DFontStub {
    int iChar = 0; // in: character code, its low 16 bits used
    int iSize = 0; // in: font size
    int iStyle = 0; // in: style bits
    int iFace = 0; // in: face number
    int iTexture = 0; // out: GL texture name of the glyph, -1 without one
    int iWidth = 0; // out: glyph width in pixels
    int iHeight = 0; // out: glyph height in pixels
    int iTexParamA = 0; // out: 0
    int iTexParamB = 0; // out: 0xFFFF
    int iQuadW = 0; // out: width / texture side
    int iQuadH = 0; // out: -height / texture side for a cached glyph, +height / 32 without texture
};

// Where a glyph lies on a glyph page of the cache: the page's GL texture
// and the glyph's rectangle there, in the form of the answer's (16.16
// u, v, du, dv), so that a run of text draws from one texture.
struct ZQX3DGlyphPage {
    unsigned int iTexture = 0;
    int iU = 0;
    int iV = 0;
    int iDU = 0;
    int iDV = 0;
};

// The 3D font library: glyph textures and quad sizes for 3D text, drawn
// from the engine's glyph cache. Create gives the platform's library.
class ZQX3DFontLib {
public:
    static ZQX3DFontLib* Create(ZQX3DEnv* env);
    virtual ~ZQX3DFontLib() = default;
    // Nothing to prepare; 0.
    virtual int InitLib(int size) = 0;
    // Fills the answer fields of stub; 0, or -1 with the stub unchanged when
    // the UI environment has no font for the request.
    virtual int GetFontTex(ZQX3DFontStub& stub) = 0;
    // The page of the glyph GetFontTex last answered for stub; false when
    // it has none (it draws from its own texture then).
    virtual bool GetGlyphPage(const ZQX3DFontStub&, ZQX3DGlyphPage&) { return false; }
};

// The platform's library: the UI environment's fonts and the glyph cache of
// the current GL canvas (GetCurFontStore); without a cache, or when the
// cache cannot render the glyph, the font's measure and no texture.
class ZQX3DFontLibiPhone : public ZQX3DFontLib {
public:
    explicit ZQX3DFontLibiPhone(ZQX3DEnv* env);
    int InitLib(int size) override;
    int GetFontTex(ZQX3DFontStub& stub) override;
    bool GetGlyphPage(const ZQX3DFontStub& stub, ZQX3DGlyphPage& out) override;

    ZQX3DEnv* lpEnv;
    ZQXUIEnv* lpUIEnv; // the environment's, taken at creation
    ZQXEGLFontTexStore* lpFontStore = nullptr; // fetched again at every GetFontTex
};
