#include "ZQX3DHudScore.h"
#include "ZQX3DHudScoreJS.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudScore": the textured item's methods, then the score's.

namespace {

const JSClass kScoreClass = ZQXJS_CLASS("ZQXHudScore");

ZQX3DHudScore* ThisScore(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudScore*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

ZQX_HUD_SCORE_METHODS(ZQX3DHudScore, ThisScore)

ZQX_HUD_METHOD(ZQX3DHudScore, ThisScore, unbindValue) {
    args.rval().setInt32(item->UnbindValue());
}

const JSFunctionSpec kScoreFS[] = {
    ZQX_HUD_SCORE_FS,
    JS_FN("unbindValue", unbindValue, 0, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudScore::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kScoreClass, &ZQX3DHudScore::InitClass);
}

JSObject* ZQX3DHudScore::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kScoreClass);
    return zqxJSInitDynaClass<ZQX3DHudScore>(cx, global, kScoreClass);
}

int ZQX3DHudScore::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudTexItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kScoreFS);
}
