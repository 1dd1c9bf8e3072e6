#pragma once
#include <cstdint>

#include "ZQX3DHudItem.h"
#include "ZQXArrays.h"

// An untextured HUD shape in its face (fill) and border (outline, line)
// colours: a box (mode 0), a circle (1), a box with rounded corners (2, "r")
// or the point list as lines (3, "p"), filled where a strip closes. Outlines
// and lines are drawn iLineW pixels wide. Factory type "shape", script class
// "ZQXHudShape".
class ZQX3DHudShapeItem : public ZQX3DHudItem {
public:
    // The circle's vertices (centre, rim, closing point) must fit one
    // scratch buffer of 12-byte vertices: at most this many segments.
    static constexpr int kMaxSegments = 2048 / 12 - 2;
    // A rounded box's four corner arcs, centre and closing point likewise.
    static constexpr int kMaxCornerSegments = (2048 / 12 - 6) / 4;
    // Line widths are drawn within 1 .. this many pixels (16.16).
    static constexpr int kMaxLineWidth = 32 << 16;
    // A point list (mode 3) holds at most this many points, breaks
    // included: it is drawn whole every frame.
    static constexpr int kMaxPoints = 16384;

    int iShapeMode = 0;  // 0 box, 1 circle, 2 "r", 3 "p"
    int iW = 0;          // box width, circle radius (16.16)
    int iH = 0;          // box height (16.16)
    int iSegNum = 0;     // circle segments; a quarter of them per rounded corner
    int iLineW = 1;      // outline and line width in pixels (16.16)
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
    // The new point's index, or -1 (nothing added) when p repeats the last
    // point or the list is full (kMaxPoints, logged).
    virtual int AddPoint(const ZQXFXVECTOR& p);
    // Repeats the last point (a break in the list); nothing on an empty list. 0.
    virtual int AddBreak();
    // 0, or -1 for an index out of range (GetPoint then gives (0, 0, 0)).
    virtual int GetPoint(int i, ZQXFXVECTOR& p);
    virtual int SetPoint(int i, const ZQXFXVECTOR& p);
    virtual int DelPoint(int i);
    // A point equal to the one before it ends a strip of the list.
    static bool SamePoint(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }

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
    // The box's fan and loop queued on the HUD pass's batch; false (nothing
    // queued) when none takes them.
    bool BatchBox(const int* corners);
    void PaintCircle();
    void PaintRounded();
    void PaintPoints();
};
