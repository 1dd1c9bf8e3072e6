#include "ZQX3DJSHandler.h"
#include "ZQXFlatGroundJS.h"
#include "ZQXJSHelper.h"
#include "ZQXUniversGnd.h"

int ZQXUniversGnd::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kZQXFlatGroundFS);
}

JSObject* ZQXUniversGnd::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQXUniversGnd>(cx, global, kZQXStarGroundClass);
}

JSObject* ZQXUniversGnd::CreateJSObject(JSContext* cx) {
    return zqxNewFlatGroundObject(cx, kZQXStarGroundClass, this, &ZQXUniversGnd::InitClass);
}

JSObject* ZQXUniversGnd::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr, [this](JSContext* cx) { return CreateJSObject(cx); });
}
