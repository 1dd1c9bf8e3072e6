#include "ZQX3DHudScoreJS.h"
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

ZQX_HUD_SCORE_METHODS(ZQX3DHudTxtScore, ThisScore)

ZQX_TXT_METHOD(setShowAddMark) {
    args.rval().setInt32(item->SetShowAddMark(zqx3DIntArg(cx, args, 0)));
}
ZQX_TXT_METHOD(getShowAddMark) {
    args.rval().setInt32(item->GetShowAddMark());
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

#undef ZQX_TXT_METHOD

const JSFunctionSpec kTxtScoreFS[] = {
    ZQX_HUD_SCORE_FS,
    JS_FN("setShowAddMark", setShowAddMark, 1, 0),
    JS_FN("getShowAddMark", getShowAddMark, 0, 0),
    JS_FN("setPreFix", setPreFix, 1, 0),
    JS_FN("getPreFix", getPreFix, 0, 0),
    JS_FN("setPostFix", setPostFix, 1, 0),
    JS_FN("getPostFix", getPostFix, 0, 0),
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
