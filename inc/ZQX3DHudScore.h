#pragma once
#include <cstdint>

#include "ZQX3DHudScoreCount.h"

struct ZQXHudStrip;
#include "ZQX3DHudTexItem.h"

// A non-negative score drawn with digit cells cut from one texture strip:
// cell d spans tex u + d tex w to tex u + (d + 1) tex w. The shown number
// counts toward the target (ZQX3DHudScoreCount), which may follow a bound
// game value. Factory type "score", script class "ZQXHudScore".
class ZQX3DHudScore : public ZQX3DHudScoreOps<ZQX3DHudTexItem> {
public:
    uint32_t dwColor = 0; // ARGB
    int iNumW = 0, iNumH = 0; // 16.16 size of one digit on screen
    int iNumPad = 0;          // 16.16 overlap taken off each advance
    ZQXGameValueSource* lpSource = nullptr; // not counted; it unbinds us when it goes
    int iValueIndex = 0;

    static ZQX3DHudScore* Create(ZQXUI3DLayer* layer);
    explicit ZQX3DHudScore(ZQXUI3DLayer* layer) : ZQX3DHudScoreOps(layer) {}
    ~ZQX3DHudScore() override;

    virtual int UnbindValue();

    int BindToGameValue(ZQXGameValueSource* source, int index) override;
    ZQXGameValueSource* GetGameValueSource() override { return lpSource; }
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    int ApplyFrom(JS::HandleObject description) override;
    int Update() override;
    int Paint() override;
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* CreateJSObject(JSContext* cx) override;

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

protected:
    // With grow above 200 the shown number takes a new target at once.
    int TargetMoved() override;

private:
    ZQXEngine* Engine() const;
    void DrawNum(ZQXHudStrip& strip, int& x, int y, int d);
};
