#include "ZQX3DHudJS.h"
#include "ZQX3DHudTxtScore.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudTxtScore": the text item's methods, then the score's.

namespace {

const JSClass kTxtScoreClass = ZQXJS_CLASS("ZQXHudTxtScore");

ZQX3DHudTxtScore* ThisScore(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<ZQX3DHudTxtScore*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject()))
                                   : nullptr;
}

ZQXString TextArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString text;
    if (i < args.length()) zqxJSVAL2String(cx, args[i], text);
    return text;
}

#define ZQX_TXT_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudTxtScore, ThisScore, name)
// A getter and a setter of one integer.
#define ZQX_TXT_INT(getter, setter, Get, Set)                                                                      \
    ZQX_TXT_METHOD(getter) { args.rval().setInt32(item->Get()); }                                                   \
    ZQX_TXT_METHOD(setter) { args.rval().setInt32(item->Set(zqx3DIntArg(cx, args, 0))); }

ZQX_TXT_INT(getScore, setScore, GetScore, SetScore)
ZQX_TXT_INT(getShowAddMark, setShowAddMark, GetShowAddMark, SetShowAddMark)
ZQX_TXT_INT(isAudioEnable, setAudioEnable, IsAudioEnable, SetAudioEnable)
ZQX_TXT_INT(getShowScore, setShowScore, GetShowScore, SetShowScore)
ZQX_TXT_INT(getGrowFactor, setGrowFactor, GetGrowFactor, SetGrowFactor)
ZQX_TXT_INT(getFakeZero, setFakeZero, GetFakeZero, SetFakeZero)
ZQX_TXT_INT(getDigitNum, setDigitNum, GetDigitNum, SetDigitNum)

ZQX_TXT_METHOD(addScore) {
    args.rval().setInt32(item->AddScore(zqx3DIntArg(cx, args, 0)));
}
ZQX_TXT_METHOD(subScore) {
    args.rval().setInt32(item->SubScore(zqx3DIntArg(cx, args, 0)));
}
ZQX_TXT_METHOD(setPreFix) {
    args.rval().setInt32(item->SetPreFix(TextArg(cx, args, 0)));
}
ZQX_TXT_METHOD(getPreFix) {
    if (JSString* s = zqxJSNewString(cx, item->GetPreFix())) args.rval().setString(s);
}
ZQX_TXT_METHOD(setPostFix) {
    args.rval().setInt32(item->SetPostFix(TextArg(cx, args, 0)));
}
ZQX_TXT_METHOD(getPostFix) {
    if (JSString* s = zqxJSNewString(cx, item->GetPostFix())) args.rval().setString(s);
}

#undef ZQX_TXT_INT
#undef ZQX_TXT_METHOD

const JSFunctionSpec kTxtScoreFS[] = {
    JS_FN("getScore", getScore, 0, 0),             JS_FN("setScore", setScore, 1, 0),
    JS_FN("addScore", addScore, 1, 0),             JS_FN("subScore", subScore, 1, 0),
    JS_FN("setShowAddMark", setShowAddMark, 1, 0), JS_FN("getShowAddMark", getShowAddMark, 0, 0),
    JS_FN("setPreFix", setPreFix, 1, 0),           JS_FN("getPreFix", getPreFix, 0, 0),
    JS_FN("setPostFix", setPostFix, 1, 0),         JS_FN("getPostFix", getPostFix, 0, 0),
    JS_FN("isAudioEnable", isAudioEnable, 0, 0),   JS_FN("setAudioEnable", setAudioEnable, 1, 0),
    JS_FN("getShowScore", getShowScore, 0, 0),     JS_FN("setShowScore", setShowScore, 1, 0),
    JS_FN("getGrowFactor", getGrowFactor, 0, 0),   JS_FN("setGrowFactor", setGrowFactor, 1, 0),
    JS_FN("getFakeZero", getFakeZero, 0, 0),       JS_FN("setFakeZero", setFakeZero, 1, 0),
    JS_FN("getDigitNum", getDigitNum, 0, 0),       JS_FN("setDigitNum", setDigitNum, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudTxtScore::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kTxtScoreClass, &ZQX3DHudTxtScore::InitClass);
}

JSObject* ZQX3DHudTxtScore::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kTxtScoreClass);
    return zqxJSInitDynaClass<ZQX3DHudTxtScore>(cx, global, kTxtScoreClass);
}

int ZQX3DHudTxtScore::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudTextItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTxtScoreFS);
}
