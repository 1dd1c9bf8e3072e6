#pragma once
#include "ZQXUIDiv.h"

// The division of the type word "3ddiv": while its children are drawn, GL
// draws depth-tested into a viewport on the division's rectangle, cleared
// first (depth only for a black background, else colour and depth); after
// them the 2D viewport and projection come back. It paints nothing itself.
// Its script object (a division's) carries the read-only "DRIVER" 1.
class ZQXUI3DDiv : public ZQXUIDiv {
public:
    int iSavedViewport[4] = {0, 0, 0, 0};
    int iSavedProjection[16] = {};

    static ZQXUI3DDiv* Create(ZQXGenUIEnv* env);
    explicit ZQXUI3DDiv(ZQXGenUIEnv* env) : ZQXUIDiv(env) {}

    void Releasei() override { delete this; }
    JSObject* GetJSObject(int create) override;
    int Paint(ZQXCanvas*, ZQXPoint&) override { return 0; }
    // The viewport's corner is the point as given (not flipped to GL's
    // bottom-left origin).
    int EnterCQD(ZQXCanvas* canvas, ZQXPoint& point) override;
    int ExitCQD(ZQXCanvas* canvas, ZQXPoint& point) override;
};
