#pragma once
#include "ZQX3DHudIconItem.h"

// The on-screen key: an icon whose look follows four state styles as a
// finger presses, slides and lifts, and whose touches become key events of
// the UI environment (scripts receive them as device keys). Modes: 0 plain
// key, 1 check box, 2 button. Plays its sound on going down. Factory type
// "key", script class "ZQXHudKeyItem".
class ZQX3DHudKeyItem : public ZQX3DHudIconItem {
public:
    enum { kStyleGray = 0, kStyleUp = 1, kStyleDown = 2, kStyleGrayCheck = 3 };

    int iKeyMode = 0;
    int iGray = 0;
    int iState = 0;              // 0 up, 1 down, 2 gray, 3 gray-checked
    ZQX3DHudTexState iStyles[4]; // gray, up, down, gray-checked
    int iPressed = 0;
    int iLastX = 0, iLastY = 0;  // local pen position of the last accepted event
    int iKey = 0;
    int iChecked = 0;
    int iTgtW = 0, iTgtH = 0;    // 16.16
    int iSizeAni = 0;
    int iAudioGroup = 0;
    ZQXResStub* lpAudioStub = nullptr; // locked and referenced while held

    static ZQX3DHudKeyItem* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudKeyItem(ZQXUI3DLayer* layer) : ZQX3DHudIconItem(layer) {}
    ~ZQX3DHudKeyItem() override;

    // 0 up, 1 down (plays the sound), 2 gray, 3 gray-checked; others change nothing. 0.
    virtual int SetState(int state);
    virtual int GetEnabled() { return iGray ? 0 : 1; }
    virtual int SetEnabled(int enabled);
    virtual int GetKey() { return iKey; }
    virtual int SetKey(int key);
    virtual int IsChecked() { return iChecked; }
    // Check boxes only: not gray, state 1 for c != 0 else 0; gray, state 2 for c != 0 else 3.
    virtual int SetChecked(int c);
    // The style of state 0 up, 1 down, 2 gray or 3 gray-checked, then the
    // current state again. 0.
    virtual int SetStateStyle(JSContext* cx, int state, JS::HandleObject style);

    int ApplyFrom(JS::HandleObject description) override;
    int Paint() override;
    int SetDisplay(int display) override;
    int OnTouchEvent(int type, int x, int y, int extra, int pass) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

protected:
    // The style index shown in a state, or -1.
    static int StyleOf(int state);
    int KeyDown(int key, int flag);
    int KeyUp(int key, int flag);
    int KeyRepeat(int key, int flag);
    void PlaySound();
    void DropSound();
};
