#include "ZQXJSUISprite.h"

#include <js/Class.h>
#include <js/GlobalObject.h>
#include <js/Object.h>

#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSOwned.h"
#include "ZQXRef.h"
#include "ZQXUISprite.h"

namespace {

// Runs inside the collector (no JSAPI): the object is going, so the weak
// pointer back to it must not be barriered.
void ForgetObject(ZQXUISprite* sprite) {
    *sprite->lpJSObject.unsafeGet() = nullptr;
}

// The same without a barrier: the collector is moving the object.
void FollowObject(ZQXUISprite* sprite, JSObject* obj) {
    *sprite->lpJSObject.unsafeGet() = obj;
}

bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSCallWith(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args) {
        // Called without `new` there is no object to make: nothing happens.
        if (!args.isConstructing()) {
            args.rval().setUndefined();
            return true;
        }
        JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &ZQXJSUISprite::kClass, args));
        if (!obj) return false;
        args.rval().setObject(*obj);
        ZQXGenUIEnv* env = ZQXGenUIEnv::Of(cx);
        if (!args.length() || !env) return true;
        ZQXUISprite* sprite = ZQXUISprite::Create(env, obj);
        zqxJSOwn(obj, ZQXRef<ZQXUISprite>::Adopt(sprite)); // the object owns the creation reference
        if (JSObject* given = zqxJSArgObject(args, 0)) {
            JS::RootedObject description(cx, given);
            sprite->ApplyFrom(description);
        }
        // A run stopped meanwhile (a description's getter past the time limit)
        // ends the caller's script too.
        return !zqxJSRunEnded(cx);
    });
}

const JSFunctionSpec kMethods[] = {ZQXJS_GET("getFrameW", ZQXUISprite, iFrameW),
                                   ZQXJS_GET("getFrameH", ZQXUISprite, iFrameH), JS_FS_END};

const js::ClassExtension kExt = {ZQXJSOwnedHooks<ZQXUISprite, ZQXJSUISprite::kClass>::Moved<FollowObject>};

const ZQXJSIntConstant kCommands[] = {{"STOP", ZQXUISprite::STOP},       {"GOTO", ZQXUISprite::GOTO},
                                      {"SHIFT", ZQXUISprite::SHIFT},     {"STAY", ZQXUISprite::STAY},
                                      {"STAYFOR", ZQXUISprite::STAYFOR}, {"NOTIFY", ZQXUISprite::NOTIFY}};

} // namespace

// An owning class: the object's reference on its sprite goes with it.
const JSClass ZQXJSUISprite::kClass = ZQXJS_OWNING_CLASS_EXT(
    "UISprite", 1, (kZQXJSOwnedOps<ZQXUISprite, ZQXJSUISprite::kClass, ForgetObject>), kExt);

JSObject* ZQXJSUISprite::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject proto(cx, zqxJSInitConstructedClass(cx, global, kClass, Construct, kMethods));
    if (!proto) return nullptr;
    return zqxJSDefineConstants(cx, proto, kCommands) == 0 ? proto.get() : nullptr;
}

bool ZQXJSUISprite::IsSprite(JSContext* cx, JS::HandleObject obj) {
    return obj && JS_InstanceOf(cx, obj, &kClass, nullptr);
}

ZQXUISprite* ZQXJSUISprite::SpriteOf(JSObject* obj) {
    return ZQXJSLookup<ZQXJSUISprite>::Of<ZQXUISprite>(obj, kClass);
}

JSObject* ZQXJSUISprite::CreateBaseOnObj(JSContext* cx, JS::HandleObject description) {
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::RootedValue ctor(cx);
    if (!global || !JS_GetProperty(cx, global, "UISprite", &ctor) || !ctor.isObject()) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    JS::RootedValueArray<1> argv(cx);
    argv[0].setObject(*description);
    JS::RootedObject made(cx);
    if (!JS::Construct(cx, ctor, argv, &made)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    return IsSprite(cx, made) ? made.get() : nullptr;
}

ZQXJS_BOUND_CLASS_OF(ZQXJSUISprite, ZQXUISprite, ZQXJSUISprite::kClass);
