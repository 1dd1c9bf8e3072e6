#pragma once
#include "ZQX3DHudKeyItem.h"

// A key that reads the finger's movement after it lands: a plain key (mode
// 0), a flip pad sending key repeats for fast strokes (1), or a cross pad
// turning the direction from its centre into four direction keys (2), each
// optionally shown by a child key. Factory type "fliper", script class
// "ZQXHudFliper".
class ZQX3DHudFliper : public ZQX3DHudKeyItem {
public:
    int iFliperMode = 0;
    int iMinDelta = 0;
    int iCrossCodes[4] = {-1, -2, -3, -4}; // directions -y, +y, -x, +x
    int iCross[4] = {0, 0, 0, 0};
    int iBlankSize = 20;
    // Child keys showing the directions; a slot clears when its child leaves
    // the fliper, so no freed key is ever driven.
    ZQX3DHudKeyItem* lpSubKeys[4] = {nullptr, nullptr, nullptr, nullptr};

    static ZQX3DHudFliper* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudFliper(ZQXUI3DLayer* layer) : ZQX3DHudKeyItem(layer) {}

    // "onFlip"(a ... g) on the script object. 0.
    virtual int CheckJSCallback(int a, int b, int c, int d, int e, int f, int g);
    // Turns directions on and off from the last position; one key event per change. 0.
    virtual int CheckCross();
    virtual int GetMinDelta() { return iMinDelta; }
    virtual int SetMinDelta(int d);
    virtual ZQX3DHudKeyItem* GSubKeyItem(int i);
    // Only a key item that is a child of this fliper, for i of 0 to 3.
    virtual int SetSubKeyItem(int i, ZQX3DHudKeyItem* key);

    int ApplyFrom(JS::HandleObject description) override;
    int SetDisplay(int display) override;
    int FadeOut(int frames, int mode) override;
    int OnTouchEvent(int type, int x, int y, int extra, int pass) override;
    int RemoveChild(ZQX3DHudItem* item) override;
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
};
