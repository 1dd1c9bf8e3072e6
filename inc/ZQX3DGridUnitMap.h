#pragma once
#include <jsapi.h>

class ZQX3DGameUnit;
class ZQXUI3DLayer;
struct ZQColideChecker;

// What the game world asks of its grid unit map: configuration, the step
// and drawing of the units it holds, filing units, hidden units, look-up by
// id and collision queries near a point. The map itself is not built yet:
// no world makes one (a world's "unitmap" section does nothing) and every
// operation here answers nothing. A map holds one reference on each unit it
// files.
class ZQX3DGridUnitMap {
public:
    virtual ~ZQX3DGridUnitMap() = default;
    virtual int ApplyFrom(JSContext*, JS::HandleObject) { return 0; }
    virtual int Update() { return 0; }
    virtual int Render() { return 0; }
    // The units near the query whose group bit is in mask (never the asking
    // unit), then the border; 0 for no hit.
    virtual int ColideTest(int, ZQColideChecker*) { return 0; }
    // Filing: 0 when filed (the map then holds its own reference), -1 not.
    virtual int AddActiveUnit(ZQX3DGameUnit*, int) { return -1; }
    virtual int AddLargeUnit(ZQX3DGameUnit*) { return -1; }
    virtual int AddStaticUnit(ZQX3DGameUnit*) { return -1; }
    virtual int AddHiddenUnit(ZQX3DGameUnit*) { return -1; }
    virtual int ShowHiddenUnit(ZQX3DGameUnit*, int) { return 0; }
    virtual int RemoveHiddenUnit(ZQX3DGameUnit*) { return 0; }
    // The first unit (active list, then static) whose id lies in [low, high].
    virtual ZQX3DGameUnit* GetUnitById(int, int) { return nullptr; }
    virtual JSObject* GetJSObject(int) { return nullptr; }
};
