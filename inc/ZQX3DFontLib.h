#pragma once

class ZQX3DEnv;
class ZQXUIEnv;
class ZQXEGLFontTexStore;

// One glyph request and its answer. The four inputs name the glyph; the
// answer gives its texture and pixel size, the texture parameters 3D text
// reads (always 0 and 0xFFFF) and the quad size in 16.16 (pixels / 32).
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
    int iQuadW = 0; // out: width / 32
    int iQuadH = 0; // out: -height / 32 for a cached glyph, +height / 32 without texture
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
};

// The platform's library: the UI environment's fonts and the glyph cache of
// the current GL canvas (GetCurFontStore); without a cache, or when the
// cache cannot render the glyph, the font's measure and no texture.
class ZQX3DFontLibiPhone : public ZQX3DFontLib {
public:
    explicit ZQX3DFontLibiPhone(ZQX3DEnv* env);
    int InitLib(int size) override;
    int GetFontTex(ZQX3DFontStub& stub) override;

    ZQX3DEnv* lpEnv;
    ZQXUIEnv* lpUIEnv; // the environment's, taken at creation
    ZQXEGLFontTexStore* lpFontStore = nullptr; // fetched again at every GetFontTex
};
