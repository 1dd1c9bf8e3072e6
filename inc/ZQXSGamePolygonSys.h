#pragma once
#include <jsapi.h>

#include "ZQX3DMath.h"

struct ZQColideChecker;

// What the game world asks of its polygon walls: their drawing, collision
// queries and point tests, and their script object. The walls are not
// built yet: no world makes them (a world's "lines" section does nothing)
// and every operation here answers nothing.
class ZQXSGamePolygonSys {
public:
    virtual ~ZQXSGamePolygonSys() = default;
    virtual int ApplyFrom(JSContext*, JS::HandleObject) { return 0; }
    virtual int Render() { return 0; }
    virtual int ColideTest(int, ZQColideChecker*) { return 0; }
    virtual int PosTest(int, const ZQXFXVECTOR&, int) { return 0; }
    virtual JSObject* GetJSObject(int) { return nullptr; }
};
