// The global functions "startAni" and "startMove".
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSUIItem.h"
#include "ZQXUIAni.h"
#include "ZQXJSEnding.h"

namespace {

const unsigned kUIAniScriptGlobalAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

// The return value is left alone when there is no tween or the tween has no script object.
void SetTweenResult(JS::CallArgs& args, ZQXUIAniStubItem* tween) {
    JSObject* obj = tween ? tween->GetJSObject() : nullptr;
    if (obj) args.rval().setObject(*obj);
}

// The item of the first argument; without one the call reports and makes
// nothing (the script goes on).
ZQXUIItem* ItemArg(JSContext* cx, const JS::CallArgs& args) {
    auto item = zqxJSNativeArg<ZQXUIItem>(args, 0);
    if (!item) zqxJSReportError(cx, ZQXString("No UIItem for startAni"));
    return item;
}

// Answers true even when refused or without an item, since false would tell the script engine that
// the call failed and break off the script.
bool StartAni(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSEnding::Refused("startAni")) return true;
    ZQXUIItem* item = ItemArg(cx, args);
    ZQXUIAni* ani = ZQXGenUIEnv::AniOf(cx);
    if (!item || !ani) return true;
    const int tgtX = zqxJSArgInt(cx, args, 1);
    const int tgtY = zqxJSArgInt(cx, args, 2);
    // The length is in milliseconds, or in updates for the per-frame methods, as
    // ZQXUIAniStubItem::Update counts them.
    const int aniLong = zqxJSArgInt(cx, args, 3);
    JS::RootedValue cbk(cx), self(cx);
    // The callback and its this object count only as a pair: with five arguments the callback is
    // dropped.
    if (args.length() >= 6) {
        cbk = zqxJSArgValue(args, 4);
        self = zqxJSArgValue(args, 5);
    }
    const int method = args.length() >= 7 ? zqxJSArgInt(cx, args, 6) : ZQXUIAniStubItem::TIMECOS;
    SetTweenResult(args, ani->StartPosMove(item, tgtX, tgtY, aniLong, method, cbk, self));
    return true;
}

bool StartMove(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSEnding::Refused("startMove")) return true;
    ZQXUIItem* item = ItemArg(cx, args);
    ZQXUIAni* ani = ZQXGenUIEnv::AniOf(cx);
    if (!item || !ani) return true;
    // StepSpeed adds the speed to a 16.16 position once per update, so a value of 65536 moves the
    // item one pixel each time.
    const int speedX = zqxJSArgTruncFixed(cx, args, 1);
    const int speedY = zqxJSArgTruncFixed(cx, args, 2);
    const int aSpeed = zqxJSArgTruncFixed(cx, args, 3);
    zqxJSArgInt(cx, args, 4); // an old argument, read and ignored
    JS::RootedValue cbk(cx), self(cx);
    // The ignored argument shifts the pair by one place, so seven arguments are needed here
    // against six in StartAni.
    if (args.length() >= 7) {
        cbk = zqxJSArgValue(args, 5);
        self = zqxJSArgValue(args, 6);
    }
    SetTweenResult(args, ani->StartSpeedMove(item, speedX, speedY, aSpeed, cbk, self));
    return true;
}

const JSFunctionSpec kFunctions[] = {
    ZQXJS_FN_ATTRS("startAni", StartAni, kUIAniScriptGlobalAttrs),
    ZQXJS_FN_ATTRS("startMove", StartMove, kUIAniScriptGlobalAttrs),
    JS_FS_END,
};

} // namespace

// Answers 0 once the functions stand on the global object, or -1 after reporting the engine's
// exception.
int ZQXUIAni::InitClass(JSContext* cx, JS::HandleObject global) {
    if (JS_DefineFunctions(cx, global, kFunctions)) return 0;
    zqxJSReportPending(cx);
    return -1;
}
