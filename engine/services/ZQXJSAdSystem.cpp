#include "ZQXEngine.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSSystem.h"

// The banner functions reach the platform engine through the global object;
// they do not use the service in their object's slot.

bool ZQXJSSystem::adInit(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXEngine* engine = zqxJSEngine(cx)) args.rval().setInt32(engine->InitAd());
    return true;
}

bool ZQXJSSystem::adShow(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    if (!engine) return true;
    int where = 0;
    if (args.length() >= 1) {
        const int n = zqxJSArgIntOr(cx, args, 0, 1);
        where = n == 0 || n == -1 ? n : 1;
    }
    engine->ShowAd(where);
    return true;
}

bool ZQXJSSystem::adHide(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXEngine* engine = zqxJSEngine(cx)) args.rval().setInt32(engine->HideAd());
    return true;
}
