#pragma once
#include "ZQXGroundMarkPool.h"
#include "ZQXLayerGnd.h"

class ZQX3DNode;
class ZQXJSDynaPSandFS;
class ZQXSeaGnd;

// A sea layer: a square grid of show_grid x show_grid tiles of grid_w that
// follows the hot point by whole tiles, its texture repeated once per tile,
// optionally cycling through numbered frame textures ("<frames>01_32.png",
// "<frames>02_32.png" ...).
class ZQXSeaGndLayer : public ZQXGndLayer {
public:
    static const int kMaxFrames = 1000;

    ZQX3DTex* lpFrameTex = nullptr;     // the current frame's texture, not owned
    ZQXTArray<ZQXResStub*> iFrameStubs; // entry i: frame i + 1; locked, one reference; null after a failure
    int iTileSize = 0;                  // 16.16; 0 or less: the layer is not drawn
    int iTileCount = 5;                 // tiles per side
    int iFramePos = 0;                  // 16.16; the integer part is the frame index
    int iFrameSpeed = 0;                // 16.16 per update

    explicit ZQXSeaGndLayer(ZQXSeaGnd* ground);
    ~ZQXSeaGndLayer() override;

    // Loads count frames named prefix, "0" below the tenth, the frame's
    // number and "_32.png"; the frames held before are let go.
    void SetTexFrames(const ZQXString& prefix, int count);
    // A failed frame is let go and its entry cleared.
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    // Scrolls and steps the frame position (frame speed above 0 and frames
    // given), taking the frame's texture.
    void Update();
    // The grid at the current translation: nothing without a texture.
    int Render() override;
    // Where the grid starts for hot point h: its tile, less half the count,
    // in 16.16. For a tile size above 0.
    int64_t Placed(int h) const;

protected:
    void ApplyOwn(JSContext* cx, JS::HandleObject obj) override;

private:
    void DropFrames();
};

// A texture kind of the sea's marks, with its live marks in the order added.
class ZQX3DSeaMarkType : public ZQXGndMarkTex {
public:
    int iAdditive;
    ZQXTLinkList<ZQXGroundMarkLink> iMarks;
    ZQXSeaGnd* lpGround = nullptr;

    ZQX3DSeaMarkType(ZQX3DEnv* env, const ZQXString& url, int additive);
    // Updates each of its marks larger than 100 (raw), ends those whose
    // life is over and draws the rest in one call; nothing before the
    // texture arrived. 0.
    int Render();
};

// Per ground: the hot point the layers follow and the buffers the mark
// kinds refill at each draw (they grow, never shrink).
struct ZQXSeaGndRenderData {
    ZQXSeaGnd* lpOwner;
    int iHotX = 0, iHotY = 0; // 16.16
    ZQXTArray<ZQXFXVECTOR> iVertices;
    ZQXTArray<uint32_t> iColors; // byte order r, g, b, a in memory
    ZQXTArray<int> iUVs;
    ZQXTArray<unsigned short> iIndices;

    explicit ZQXSeaGndRenderData(ZQXSeaGnd* owner) : lpOwner(owner) {}
};

// The ground of type "sea": a flat water surface at one level drawn as
// textured layers around the hot point (opaque ones with the scene, the
// translucent ones after it), marks laid on it (wakes, splashes), and
// collision queries against the plane of the sea level. Engine thread only.
class ZQXSeaGnd : public ZQXLayerGnd {
public:
    static const int kFirstMarks = 80;
    static const int kMaxFlashPeriod = 1024;

    ZQXSeaGndRenderData* lpRData;
    ZQX3DNode* lpHotNode = nullptr;           // one reference held
    ZQXGroundMarkPool iMarks;                 // identifiers are the pool's indices
    ZQXTCArray<ZQX3DSeaMarkType*> iMarkTypes; // owned; index = kind

    // A new sea (one reference) for layer: level 0, 80 marks ready.
    static ZQXSeaGnd* Create(ZQX3DLayerHost* layer);

    // Lets go of the hot node, the layers and the mark kinds (their live
    // marks go back to the pool first).
    void Free() override;
    void Releasei() override { delete this; }
    ~ZQXSeaGnd() override;

    // Follows the hot node, then draws the opaque layers up to the first
    // translucent one. 0.
    int Render(void* ctx) override;
    // Scrolls the layers and steps their frames. 0.
    int Update(int) override;
    // The sea as a plane at its level: 1 on a hit.
    int ColideTest(ZQColideChecker* chk) override;
    JSObject* GetJSObject(int create) override;
    // Position ("x", "y", "z") and "layers"; removes those keys. 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    int SetHotPos(const ZQXFXVECTOR& p) override;
    // The translucent layers, then each mark kind's marks. 0.
    int PostRender(void* ctx) override;
    // Ends a live mark of this sea and recycles its record: 0; -1 for null
    // or a mark of another ground; a free record is left as it is (0).
    int RemoveMark(ZQXGroundMark* mark) override;

    void InitLayers(JSContext* cx, JS::HandleObject array) { InitLayerArray(cx, array); }
    // The node whose world position is the hot point (null clears). 0.
    int SetHotNode(ZQX3DNode* node);

    // Marks: a new kind with its texture; its index.
    int AddMarkType(const ZQXString& url, int additive);
    // The ground's own mark calls stay callable beside the sea's overload.
    using ZQXGround::AddMark;
    // A mark of kind type following node: null for an unknown kind or no node.
    ZQXGroundMark* AddMark(int type, ZQX3DNode* node, int size);
    // A mark of kind type at pos: its identifier, or -1 for an unknown kind.
    int AddMark_JS(int type, const ZQXFXVECTOR& pos, int size);
    // addMarkByNode: the identifier, or -1 for an unknown kind or no node.
    int AddMarkByNode_JS(int type, ZQX3DNode* node, int size);
    // The record of identifier id, live or free; null beyond the pool.
    ZQXGroundMark* GetMark(int id);
    // Appends one mark's square (flashing when it has a flash period).
    void RenderMark(ZQXGroundMark* mark);

    // Script class "ZQXSeaGround".
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

protected:
    explicit ZQXSeaGnd(ZQX3DLayerHost* layer);
    ZQXGndLayer* NewLayer() override { return new ZQXSeaGndLayer(this); }

private:
    // Draws layer at its place around the hot point.
    void PlaceAndDraw(ZQXSeaGndLayer* layer);
};
