#pragma once
#include <cstdint>

#include "ZQXArrays.h"
#include "ZQXGround.h"
#include "ZQXResStub.h"
#include "ZQXString.h"

class ZQX3DLayerHost;
class ZQX3DTex;
class ZQXLayerGnd;
class ZQXResLib;

// One textured layer of a sea or cloud ground: a URL texture (kind 4 of the
// 3D resource library), a colour, an offset from the ground's position and
// a scrolling texture origin. Layers are drawn as one textured quad each.
class ZQXGndLayer : public ZQXResListener {
public:
    ZQXLayerGnd* lpGround; // the owner
    ZQX3DEnv* lpEnv;       // the ground's
    ZQXString sURL;
    ZQXResStub* lpStub = nullptr;   // locked, one reference
    ZQX3DTex* lpTex = nullptr;      // the URL stub's texture, not owned
    uint32_t dwColor = 0xFFFFFFFFu; // ARGB
    ZQXFXVECTOR iOffset = {0, 0, 0};
    int iU = 0, iV = 0;               // 16.16 texture origin
    int iTexW = 65536, iTexH = 65536; // 16.16 texture extent
    int iDU = 0, iDV = 0;             // 16.16 scroll per update

    explicit ZQXGndLayer(ZQXLayerGnd* ground);
    virtual ~ZQXGndLayer();
    ZQXGndLayer(const ZQXGndLayer&) = delete;
    ZQXGndLayer& operator=(const ZQXGndLayer&) = delete;

    // Reads the layer description: "url", the layer's own keys, "x", "y",
    // "z", "tex_u" ... "tex_dv", "color_r" ... "color_a" (255 each by
    // default); then removes the keys read except "url" and the layer's own.
    int ApplyFrom(JSContext* cx, JS::HandleObject obj);
    // Drops the texture held and loads url (an empty one loads nothing).
    void SetTexURL(const ZQXString& url);
    // The URL texture arriving: kept and the ground told. A stub that holds
    // no texture (a model under the URL) counts as a failure.
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    // Alpha of the colour: below 255 the layer is translucent.
    int Alpha() const { return static_cast<int>(dwColor >> 24); }
    void Scroll();
    virtual int Render() = 0;

protected:
    // The keys of the layer's own kind.
    virtual void ApplyOwn(JSContext* cx, JS::HandleObject obj) = 0;
    ZQXResLib* ResLib() const;
    // Draws tex on the quad (x0, y0)-(x0 + w, y0 + h) at height z, inside a
    // translation by the offset, with texture coordinates (u, v) to
    // (u + uw, v + vh), tinted by the colour.
    void DrawQuad(ZQX3DTex* tex, int64_t x0, int64_t y0, int64_t w, int64_t h, int uw, int vh);
};

// The textures of a ground's marks: loaded as a layer's are, bound as soon
// as they arrive.
class ZQXGndMarkTex : public ZQXResListener {
public:
    ZQX3DEnv* lpEnv;
    ZQXString sURL;
    ZQXResStub* lpStub = nullptr; // locked, one reference
    ZQX3DTex* lpTex = nullptr;    // not owned

    ZQXGndMarkTex(ZQX3DEnv* env, const ZQXString& url);
    virtual ~ZQXGndMarkTex();
    ZQXGndMarkTex(const ZQXGndMarkTex&) = delete;
    ZQXGndMarkTex& operator=(const ZQXGndMarkTex&) = delete;

    void SetTexURL(const ZQXString& url);
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;
};

// What the sea and cloud grounds share: a position whose z is the level
// every height query answers, the 3D layer they were made for, their
// layers built from an array of descriptions, and "onLoad" once every
// layer's texture has arrived.
class ZQXLayerGnd : public ZQXGround {
public:
    ZQXFXVECTOR iPos = {0, 0, 0};
    ZQX3DLayerHost* lpLayer;         // not owned
    ZQXTArray<ZQXGndLayer*> iLayers; // owned, in description order
    int iPendingLayers = 0;          // layers whose URL texture has not arrived

    ~ZQXLayerGnd() override;
    // Deletes the layers.
    void Free() override;

    int GetZ(const ZQXFXVECTOR&) override { return iPos.z; }
    // Counts a layer's texture in; the last one calls "onLoad". 0.
    virtual int LayerLoaded(ZQXGndLayer* layer);
    ZQXResLib* ResLib() const;

protected:
    explicit ZQXLayerGnd(ZQX3DLayerHost* layer);
    // Style inheritance, the position from "x", "y", "z" and the layers
    // from the array under key; removes those keys. 0.
    int ApplyLayers(JSContext* cx, JS::HandleObject desc, const char* key);
    // Builds a layer from each object of array (each configured from a
    // shallow clone of its description); the pending count restarts.
    void InitLayerArray(JSContext* cx, JS::HandleObject array);
    // A new layer of the ground's kind.
    virtual ZQXGndLayer* NewLayer() = 0;
};
