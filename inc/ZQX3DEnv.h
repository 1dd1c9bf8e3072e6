#pragma once
#include "ZQX3DMath.h"
#include "ZQXArrays.h"

class ZQXUIEnv;
class ZQX3DResLib;
class ZQX3DFontLib;
class ZQX3DAniSpSys;
class ZQX3DLayerHost;
class ZQXEngine;

// A reusable 2048-byte scratch buffer for per-frame vertex data.
class ZQX3DTempMemItem : public ZQXTArray<unsigned char> {
public:
    static constexpr int kSize = 2048;
    ZQX3DTempMemItem() { Add(kSize); }
};
typedef ZQXTLink<ZQX3DTempMemItem> ZQX3DTempMemLink;

// The render environment shared by every 3D layer of one UI environment: the
// cached GL state (render styles and the bound texture), the 3D resource
// library, the 3D font library, the sprite animation registry, the default
// level-of-detail distance, the layer being updated or painted and the top
// layer, a pool of scratch buffers and the lightning bolt. It does not own
// the UI environment or the layers. Engine thread only.
class ZQX3DEnv {
public:
    // iCurTexture after an upload changed the GL binding behind the cache's
    // back: no texture has this name, so the next SetTexture binds.
    static constexpr unsigned int kTextureUnknown = 0xFFFFFFFEu;
    // Lightning recursion depth is kept within 1 .. this (2^(n-1) segments).
    static constexpr int kMaxLightningLevels = 12;

    explicit ZQX3DEnv(ZQXUIEnv* uiEnv);
    ZQX3DEnv(const ZQX3DEnv&) = delete;
    ZQX3DEnv& operator=(const ZQX3DEnv&) = delete;

    // Appends the segments of one edge split levels - 1 times to
    // iLightningVtx (two vertices per segment).
    virtual void AddLightningEdge(const ZQXFXVECTOR& from, const ZQXFXVECTOR& to, int amplitude, int levels);
    virtual ~ZQX3DEnv();
    // Draws a jagged line in colour 0xRRGGBB; amplitude 16.16, levels the
    // recursion depth. The render style is the caller's.
    virtual void RenderLightning(const ZQXFXVECTOR& from, const ZQXFXVECTOR& to, unsigned long colour,
                                 int amplitude, int levels);
    // Forwards to the top layer; 0 without one.
    virtual int OnTouchEvent(int a, int b, int c, int d, int e);

    // Sets the GL state of style 0 .. 9 unless it is the cached one (force
    // 0); other styles are only stored. 0.
    int SetRenderStyle(int style, int force);
    // Enables and binds (or disables) 2D texturing unless id is the cached
    // one, whatever enable says. 0.
    int SetTexture(int enable, unsigned int id);
    // Forgets which texture GL has bound (after an upload bound its own).
    void MarkTextureUnknown() { iCurTexture = kTextureUnknown; }

    // The engine behind the UI environment, or null.
    ZQXEngine* GetEngine() const;

    // A scratch buffer, never null; give it back within the frame.
    ZQX3DTempMemLink* GetTempMem();
    void FreeTempMem(ZQX3DTempMemLink* entry);

    ZQXTArray<ZQXFXVECTOR> iLightningVtx; // the last bolt, two vertices per segment
    ZQXUIEnv* lpUIEnv;
    ZQX3DResLib* lpResLib = nullptr;
    int iRenderStyle = -1;
    unsigned int iCurTexture = 0;
    int iDefLODDist = 10 << 16; // LOD distance every new node copies (16.16)
    ZQX3DLayerHost* lpCurLayer = nullptr; // the layer whose update or paint runs
    ZQX3DLayerHost* lpTopLayer = nullptr; // the layer that receives touches
    int iTempMemUsed = 0;
    int iRandSeed = 1977;   // lightning jitter
    int iHudAlpha = 65536;  // 16.16 alpha factor of the HUD being drawn
    ZQX3DFontLib* lpFontLib = nullptr;
    ZQX3DAniSpSys* lpAniSpSys = nullptr;
    ZQXTLinkStore<ZQX3DTempMemLink> iTempMems;
};
