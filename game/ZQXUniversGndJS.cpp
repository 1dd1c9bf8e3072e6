// Script class "ZQXStarGround": the flat ground's queries only.
#include "ZQX3DJSHandler.h"
#include "ZQXFlatGroundJS.h"
#include "ZQXJSHelper.h"
#include "ZQXUniversGnd.h"

ZQXJS_TRAITS(ZQXUniversGnd, ZQXJSDerivedTraits<ZQXUniversGnd, ZQXGround>);

int ZQXUniversGnd::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    // The star ground has no table of its own, so script cannot change the stars through it.
    return instance.AddFS(kZQXFlatGroundFS);
}

ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXUniversGnd, kZQXStarGroundClass)

JSObject* ZQXUniversGnd::CreateJSObject(JSContext* cx) {
    return zqxNewFlatGroundObject(cx, kZQXStarGroundClass, this, &ZQXUniversGnd::InitClass);
}

// The context comes from lpEnv, which the constructor leaves null when there is no layer.
ZQXJS_DEFINE_GET(ZQXUniversGnd, zqx3DJSCX(lpEnv))
ZQXJS_BOUND_CLASS(ZQXUniversGnd, kZQXStarGroundClass);
