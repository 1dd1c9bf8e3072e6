#pragma once
#include "ZQXLayerGnd.h"

class ZQX3DNode;
class ZQXCloudGnd;
class ZQXGroundMark;
class ZQXJSDynaPSandFS;

// A cloud layer: one rectangle w x h centred on its offset from the
// ground's position, its texture scrolling.
class ZQXCloudGndLayer : public ZQXGndLayer {
public:
    int iW = 0, iH = 0; // 16.16

    explicit ZQXCloudGndLayer(ZQXCloudGnd* ground);
    // The rectangle at the current translation: nothing without a texture.
    int Render() override;

protected:
    void ApplyOwn(JSContext* cx, JS::HandleObject obj) override;
};

// A mark kind of the cloud ground: its texture is loaded and kept with
// the four values it was given; the cloud draws no marks.
class ZQX3DCloudeMarkType : public ZQXGndMarkTex {
public:
    int iValues[4];
    ZQX3DCloudeMarkType(ZQX3DEnv* env, const ZQXString& url, int a, int b, int c, int d);
};

// The ground of type "cloud": flat textured rectangles (cloud layers) at
// their offsets from the ground's position, queued in the 3D layer's render
// list and drawn blended among the other blended objects, farthest first.
// Height queries answer one level; no collision; marks are kept as kinds
// only. Engine thread only.
class ZQXCloudGnd : public ZQXLayerGnd {
public:
    ZQXTCArray<ZQX3DCloudeMarkType*> iMarkTypes; // owned

    // A new cloud ground (one reference) for layer.
    static ZQXCloudGnd* Create(ZQX3DLayerHost* layer);

    // Deletes the layers and the mark kinds.
    void Free() override;
    void Releasei() override { delete this; }
    ~ZQXCloudGnd() override;

    // Queues every layer in the 3D layer's render list (nearest view depth
    // -8.0). 0.
    int Render(void* ctx) override;
    // Scrolls the layers' textures. 0.
    int Update(int) override;
    JSObject* GetJSObject(int create) override;
    // Position ("x", "y", "z") and "clouds"; removes those keys. 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;

    void InitClouds(JSContext* cx, JS::HandleObject array) { InitLayerArray(cx, array); }
    // The render list's callback: layer (a ZQXCloudGndLayer) blended at the
    // ground's position.
    static void RenderCallback(ZQXFXVECTOR& viewPos, void* layer, void*);

    // A mark kind whose texture loads; the four values are kept. 0.
    int AddMarkType(const ZQXString& url, int a, int b, int c, int d);
    // The cloud places no marks: 0, and null for GetMark.
    int AddMark_JS(int, const ZQXFXVECTOR&, int) { return 0; }
    int AddMarkByNode_JS(int, ZQX3DNode*, int) { return 0; }
    int RemoveMark_JS(int) { return 0; }
    ZQXGroundMark* GetMark(int) { return nullptr; }

    // Script class "ZQXCloudGround".
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

protected:
    explicit ZQXCloudGnd(ZQX3DLayerHost* layer) : ZQXLayerGnd(layer) {}
    ZQXGndLayer* NewLayer() override { return new ZQXCloudGndLayer(this); }
};
