#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ZQX3DHudIconItem.h"

// A game value drawn as a horizontal bar (mode 0: background, face and
// border), a vertical bar (mode 1) or a ring segment (mode 2). The shown
// value eases toward the source's value by a factor each frame; unbound,
// it eases toward a value scripts set, which runs at a speed between 0 and
// the full value. Drawn only while bound (the drawing reads the source's
// minimum and full values). Factory type "bar", script class
// "ZQXHudVBarItem".
class ZQX3DHudValueBar : public ZQX3DHudIconItem {
public:
    // More ring segments are drawn as this many.
    static constexpr int kMaxSegments = 1024;

    std::vector<int> iVertices;  // scratch: x, y, z per vertex (16.16)
    std::vector<int> iTexCoords; // scratch: u, v per vertex
    int iMode = 0;
    int iOuterR = 0, iInnerR = 0;   // 16.16
    int iStartAngle = 0, iEndAngle = 512; // 16.16 radians
    int iSegments = 0;
    uint32_t dwBorderColor = 0xFFFFFFFF;
    uint32_t dwFaceColor = 0x80808080;
    uint32_t dwBackColor = 0;
    ZQXGameValueSource* lpSource = nullptr; // not counted; the source unbinds
    int iFullValue = 0;  // while unbound (16.16)
    int iValue = 0;      // target while unbound
    int iShownValue = 0; // what is drawn
    int iValueIndex = 0;
    int iValueFactor = 0; // easing per frame; 0 jumps
    int iValueSpeed = 0;  // added to the value per frame while unbound
    int iRangeTold = 0;   // a bound value without range was logged
    std::string sBoundAt; // where the binding script stood, for that line

    static ZQX3DHudValueBar* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudValueBar(ZQXUI3DLayer* layer) : ZQX3DHudIconItem(layer) {}

    virtual int GetMode() { return iMode; }
    // The source's values while bound, else the stored ones.
    virtual int GetFullValue();
    virtual int GetValue();
    // Store and 0 while unbound; -1, nothing changed, while bound.
    virtual int SetFullValue(int v);
    virtual int SetValue(int v);
    virtual int SetValueSpeed(int v);
    virtual int GetValueSpeed() { return iValueSpeed; }
    virtual int GetValueFactor() { return iValueFactor; }
    virtual int SetValueFactor(int f);
    // Unbinds through the source, so it forgets the bar as well. 0.
    virtual int UnbindValue();
    // Stores the source (null unbinds); the shown value jumps to its value. 0.
    int BindToGameValue(ZQXGameValueSource* source, int index) override;
    ZQXGameValueSource* GetGameValueSource() override { return lpSource; }

    int ApplyFrom(JS::HandleObject description) override;
    int Update() override; // the children are not updated
    int Paint() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    int Eased(int target) const;
    void PaintHorizontal(int f);
    void PaintVertical(int f);
    void PaintRing(int f);
    // Untextured arrays of n vertices from v.
    void DrawPlain(unsigned mode, const int* v, int n, uint32_t colour, int alpha);
};
