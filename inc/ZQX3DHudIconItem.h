#pragma once
#include <cstdint>

#include "ZQX3DHudTexItem.h"

// One look of a stateful textured item (keys, list boxes, menu docks): size,
// colour and texture rectangle.
struct ZQX3DHudTexState {
    int w = 0, h = 0;           // 16.16
    uint32_t color = 0xFFFFFFFF; // ARGB
    int u = 0, v = 0, tw = 0, th = 0; // 16.16

    // Reads a shallow copy of obj after its style: "tex_u", "tex_v", "tex_w",
    // "tex_h", "w", "h" (absent keys leave the fields) and the colour from
    // "color_r" ... "color_a" (each 255 when absent). obj keeps its keys.
    void ApplyFrom(JSContext* cx, JS::HandleObject obj);
};

// A textured, coloured rectangle placed by its anchors, scaled with distance
// when anchored to a scene node, with its own chain of texture-coordinate
// adjusters; the hit test and touch blocking its subclasses build on.
// Factory type "icon", script class "ZQXHudIcon".
class ZQX3DHudIconItem : public ZQX3DHudTexItem {
public:
    static constexpr int kMaxSide = 1024 << 16;

    int iW = 0, iH = 0;                        // 16.16
    int iMaxW = kMaxSide, iMaxH = kMaxSide;    // bounds of the distance-scaled size
    int iMinW = 0, iMinH = 0;
    uint32_t dwColor = 0;                      // ARGB
    ZQX3DTMAdjuster* lpFirstUVAdTM = nullptr;  // one reference each
    ZQX3DTMAdjuster* lpLastUVAdTM = nullptr;
    ZQX3DTMAdjuster* lpNextUVAdTM = nullptr;
    ZQX3DTMAdjuster* lpPreUVAdTM = nullptr;
    int iBlockTouch = 0; // 0 none, 1 inside the rectangle, 2 every touch (pass 1)

    static ZQX3DHudIconItem* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudIconItem(ZQXUI3DLayer* layer) : ZQX3DHudTexItem(layer) {}
    ~ZQX3DHudIconItem() override;

    // [r, g, b, a], packed a << 24 | r << 16 | g << 8 | b.
    virtual int SetColor(const int* c);
    virtual int GetColor(int* c);
    virtual int GetW() { return iW; }
    virtual int SetW(int w);
    virtual int GetH() { return iH; }
    virtual int SetH(int h);
    virtual int ApplyState(const ZQX3DHudTexState&) { return 0; }
    virtual int CopyState(ZQX3DHudTexState& state);
    virtual ZQX3DTMAdjuster* GetFirstUVAdTM() { return lpFirstUVAdTM; }
    virtual ZQX3DTMAdjuster* AddUVAdTMFirst(const ZQXString& kind);
    virtual ZQX3DTMAdjuster* AddUVAdTMLast(const ZQXString& kind);
    // In front of before, which must be in this chain (else null, nothing linked).
    virtual ZQX3DTMAdjuster* InsertUVAdTM(const ZQXString& kind, ZQX3DTMAdjuster* before);
    // Unlinks and releases adj when it is in this chain; nothing otherwise.
    virtual int RemoveUVAdTM(ZQX3DTMAdjuster* adj);

    // The touch point in whole HUD units from the rectangle's top-left
    // corner (out.x, out.y); true when 0 <= x <= w and 0 <= y <= h.
    bool GetPenPos(int x, int y, ZQXFXVECTOR& out);

    int ApplyFrom(JS::HandleObject description) override;
    int Update() override; // animation, then the children
    int Paint() override;
    int OnTouchEvent(int type, int x, int y, int extra, int pass) override;
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

    // The colour of the keys "color_r" ... "color_a", each 255 when absent.
    static uint32_t ReadColour(JSContext* cx, JS::HandleObject obj);

protected:
    // The drawn size: (w, h), or scaled by the anchored depth within the bounds.
    void DrawnSize(int& w, int& h) const;
    // The colour the quad is drawn in (r, g, b, a, 16.16): the item's under
    // the HUD's alpha, shaded by the item's tilt when shade is set.
    void PaintColour(int* out) const;

private:
    ZQX3DAdTMChain UVChain();
    ZQX3DTMAdjuster* LinkNewUVAdTM(const ZQXString& kind, ZQX3DTMAdjuster* before);
};
