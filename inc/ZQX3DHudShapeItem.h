#pragma once
#include <cstdint>

#include "ZQX3DHudItem.h"
#include "ZQXArrays.h"

// An untextured HUD shape: a filled and outlined box (mode 0) or circle
// (mode 1) in its face and border colours, with an editable point list for
// scripts. Modes 2 and 3, the point list and the line width are kept for
// scripts; nothing draws them. Factory type "shape", script class
// "ZQXHudShape".
class ZQX3DHudShapeItem : public ZQX3DHudItem {
public:
    // The circle's vertices (centre, rim, closing point) must fit one
    // scratch buffer of 12-byte vertices: at most this many segments.
    static constexpr int kMaxSegments = 2048 / 12 - 2;

    int iShapeMode = 0;  // 0 box, 1 circle, 2 "r", 3 "p"
    int iW = 0;          // box width, circle radius (16.16)
    int iH = 0;          // box height (16.16)
    int iSegNum = 0;     // circle segments
    int iLineW = 1;      // kept for scripts
    ZQXTCArray<ZQXFXVECTOR> iPoints;
    uint32_t dwBorderColor = 0; // ARGB; 0: no outline
    uint32_t dwFaceColor = 0;   // ARGB; 0: no fill

    static ZQX3DHudShapeItem* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudShapeItem(ZQXUI3DLayer* layer) : ZQX3DHudItem(layer) {}
    ~ZQX3DHudShapeItem() override;

    virtual int GetMode() { return iShapeMode; }
    virtual int SetMode(int mode);
    virtual int GetSegNum() { return iSegNum; }
    virtual int SetSegNum(int n);
    virtual int GetLineW() { return iLineW; }
    virtual int SetLineW(int w);
    virtual int GetW() { return iW; }
    virtual int SetW(int w);
    virtual int GetH() { return iH; }
    virtual int SetH(int h);
    // Colours as {r, g, b, a}, packed (a << 24) | (r << 16) | (g << 8) | b.
    virtual int SetFaceColor(const int* c);
    virtual int GetFaceColor(int* c);
    virtual int SetBorderColor(const int* c);
    virtual int GetBorderColor(int* c);
    virtual int SetLineColor(const int* c) { return SetBorderColor(c); }
    virtual int GetLineColor(int* c) { return GetBorderColor(c); }
    virtual int GetPointNum() { return iPoints.Num(); }
    virtual int ClearPoints(int);
    // The new point's index, or -1 (nothing added) when p repeats the last point.
    virtual int AddPoint(const ZQXFXVECTOR& p);
    // Repeats the last point (a break in the list); nothing on an empty list. 0.
    virtual int AddBreak();
    // 0, or -1 for an index out of range (GetPoint then gives (0, 0, 0)).
    virtual int GetPoint(int i, ZQXFXVECTOR& p);
    virtual int SetPoint(int i, const ZQXFXVECTOR& p);
    virtual int DelPoint(int i);

    void Free() override;
    void Releasei() override { delete this; }
    // The item's keys, then "mode" (integer, or a text's first letter b, c,
    // r, p), "w", "h", "seg" and the "border_*" and "face_*" components.
    int ApplyFrom(JS::HandleObject description) override;
    int Update() override; // animation, then the children
    int Paint() override;
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    void PaintBox();
    void PaintCircle();
};
