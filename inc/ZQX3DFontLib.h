#pragma once

class ZQX3DEnv;

// The 3D font library: glyph textures and quad sizes for 3D text, drawn
// from the engine's glyph cache. Create gives the platform's library.
class ZQX3DFontLib {
public:
    static ZQX3DFontLib* Create(ZQX3DEnv* env);
    virtual ~ZQX3DFontLib() = default;
    // Nothing to prepare; 0.
    virtual int InitLib(int size) = 0;
};

class ZQXUIEnv;

class ZQX3DFontLibiPhone : public ZQX3DFontLib {
public:
    explicit ZQX3DFontLibiPhone(ZQX3DEnv* env);
    int InitLib(int size) override;

    ZQX3DEnv* lpEnv;
    ZQXUIEnv* lpUIEnv; // the environment's, taken at creation
};
