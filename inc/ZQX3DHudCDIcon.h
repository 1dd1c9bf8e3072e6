#pragma once
#include <cstdint>

#include "ZQX3DHudIconItem.h"

// A value filling toward a full value over an icon: the recharge of a
// weapon or skill, drawn as a vertical two-tone split (mode 0), a
// clock-wise radial sweep (mode 2) or a swap between a charging and a ready
// look (mode 3); mode 1 draws nothing. Unbound, the value climbs by itself
// and calls "onValEvent"(0, 0, 0) once when it passes the full value;
// bound to a game value it follows the source every frame. Factory type
// "cdicon", script class "ZQXHudCDIcon".
class ZQX3DHudCDIcon : public ZQX3DHudIconItem {
public:
    int iMode = 0;
    ZQXGameValueSource* lpSource = nullptr; // not counted; the source unbinds
    int iFullVal = 0;     // 16.16
    int iCurVal = 0;      // 16.16
    int iValIndex = 0;
    int iChargeGap = 0;   // mode 3: the source value from which the ready look shows
    int iValSpeed = 6553; // added per frame while unbound and below full (16.16)
    uint32_t dwDarkColor = 0;  // the unfilled sweep
    uint32_t dwLightColor = 0; // the filled sweep
    ZQX3DHudTexState iChargeLook, iReadyLook;

    static ZQX3DHudCDIcon* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudCDIcon(ZQXUI3DLayer* layer) : ZQX3DHudIconItem(layer) {}

    virtual int GetMode() { return iMode; }
    virtual int GetFullVal() { return iFullVal; }
    virtual int SetFullVal(int v);
    virtual int GetValSpeed() { return iValSpeed; }
    virtual int SetValSpeed(int v);
    virtual int GetCurVal() { return iCurVal; }
    virtual int SetCurVal(int v);
    virtual int IsFull() { return iFullVal <= iCurVal ? 1 : 0; }
    // [r, g, b, a]
    virtual int SetDarkColor(const int* c);
    virtual int GetDarkColor(int* c);
    virtual int SetLightColor(const int* c);
    virtual int GetLightColor(int* c);
    // Stores the source (null unbinds) and reads its value at once. 0.
    int BindToGameValue(ZQXGameValueSource* source, int index) override;
    ZQXGameValueSource* GetGameValueSource() override { return lpSource; }
    // "onValEvent"(a, b, c). 0.
    using ZQX3DHudItem::JSCallback;
    virtual int JSCallback(int a, int b, int c);
    // Takes the look's size, colour and texture rectangle. 0.
    int ApplyState(const ZQX3DHudTexState& look) override;

    int ApplyFrom(JS::HandleObject description) override;
    int Update() override;
    int Paint() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    void PaintSplit();
    void PaintSweep();
};
