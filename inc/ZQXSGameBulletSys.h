#pragma once
#include <jsapi.h>

class ZQXDataBuf;

// What the game world asks of its bullet system: the step, the drawing,
// received bullet messages and its script object. The bullet system is not
// built yet: no world makes one (a world's "bullets" section does nothing)
// and every operation here answers nothing.
class ZQXSGameBulletSys {
public:
    virtual ~ZQXSGameBulletSys() = default;
    virtual int ApplyFrom(JSContext*, JS::HandleObject) { return 0; }
    virtual int Update() { return 0; }
    virtual int Render() { return 0; }
    virtual int HandleNetworkMsg(int, ZQXDataBuf&) { return 0; }
    virtual JSObject* GetJSObject(int) { return nullptr; }
};
