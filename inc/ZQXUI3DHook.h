#pragma once
#include <jsapi.h>

class ZQX3DEnv;
class ZQXGenUIEnv;
class ZQXString;
class ZQXUIItem;

// How the UI environment reaches the 3D layer library, which sits above it:
// the 3D item kinds, their script classes, and the render environment's
// life, resource library and touches. The application's service factory
// installs one (ZQXGenUIEnv::Set3DHook); without it a UI environment has no
// 3D items and no render environment.
class ZQXUI3DHook {
public:
    // A new item (one reference) of the kinds "3ddiv" and "3dlayer"; null
    // for any other name.
    virtual ZQXUIItem* CreateItem(ZQXGenUIEnv* env, const ZQXString& type) = 0;
    // Registers the 3D script classes in a fresh script runtime.
    virtual void InitClasses(JSContext* cx, JS::HandleObject global) = 0;
    virtual ZQX3DEnv* CreateEnv(ZQXGenUIEnv* env) = 0;
    virtual void DeleteEnv(ZQX3DEnv* env) = 0;
    // Steps the render environment's resource library.
    virtual int UpdateResLib(ZQX3DEnv* env) = 0;
    // The top layer's handling of a touch in one order; non-zero: taken.
    virtual int OnTouch(ZQX3DEnv* env, int phase, int x, int y, int extra, int order) = 0;

protected:
    ~ZQXUI3DHook() = default;
};
