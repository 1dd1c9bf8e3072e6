#include "ZQX3DHudJS.h"
#include "ZQX3DHudScore.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudScore": the textured item's methods, then the score's.

namespace {

const JSClass kScoreClass = ZQXJS_CLASS("ZQXHudScore");

ZQX3DHudScore* ThisScore(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudScore*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

// A getter and a setter of one integer.
#define ZQX_SCORE_INT(getter, setter, Get, Set)                                                                    \
    ZQX_HUD_METHOD(ZQX3DHudScore, ThisScore, getter) { args.rval().setInt32(item->Get()); }                        \
    ZQX_HUD_METHOD(ZQX3DHudScore, ThisScore, setter) { args.rval().setInt32(item->Set(zqx3DIntArg(cx, args, 0))); }

ZQX_SCORE_INT(getScore, setScore, GetScore, SetScore)
ZQX_SCORE_INT(isAudioEnable, setAudioEnable, IsAudioEnable, SetAudioEnable)
ZQX_SCORE_INT(getShowScore, setShowScore, GetShowScore, SetShowScore)
ZQX_SCORE_INT(getGrowFactor, setGrowFactor, GetGrowFactor, SetGrowFactor)
ZQX_SCORE_INT(getFakeZero, setFakeZero, GetFakeZero, SetFakeZero)
ZQX_SCORE_INT(getDigitNum, setDigitNum, GetDigitNum, SetDigitNum)

ZQX_HUD_METHOD(ZQX3DHudScore, ThisScore, addScore) {
    args.rval().setInt32(item->AddScore(zqx3DIntArg(cx, args, 0)));
}
ZQX_HUD_METHOD(ZQX3DHudScore, ThisScore, subScore) {
    args.rval().setInt32(item->SubScore(zqx3DIntArg(cx, args, 0)));
}
ZQX_HUD_METHOD(ZQX3DHudScore, ThisScore, unbindValue) {
    args.rval().setInt32(item->UnbindValue());
}

#undef ZQX_SCORE_INT

const JSFunctionSpec kScoreFS[] = {
    JS_FN("getScore", getScore, 0, 0),           JS_FN("setScore", setScore, 1, 0),
    JS_FN("addScore", addScore, 1, 0),           JS_FN("subScore", subScore, 1, 0),
    JS_FN("isAudioEnable", isAudioEnable, 0, 0), JS_FN("setAudioEnable", setAudioEnable, 1, 0),
    JS_FN("getShowScore", getShowScore, 0, 0),   JS_FN("setShowScore", setShowScore, 1, 0),
    JS_FN("getGrowFactor", getGrowFactor, 0, 0), JS_FN("setGrowFactor", setGrowFactor, 1, 0),
    JS_FN("getFakeZero", getFakeZero, 0, 0),     JS_FN("setFakeZero", setFakeZero, 1, 0),
    JS_FN("getDigitNum", getDigitNum, 0, 0),     JS_FN("setDigitNum", setDigitNum, 1, 0),
    JS_FN("unbindValue", unbindValue, 0, 0),     JS_FS_END,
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
