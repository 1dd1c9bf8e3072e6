/*
 * Exposes the text score to scripts. Prefix and postfix need bodies of their own because they
 * carry strings, which are capped on the way in and turned into script strings on the way out; the
 * plus mark is bound straight from the table.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DHudScoreJS.h"
#include "ZQX3DHudTxtScore.h"
#include "ZQXJSHelper.h"
#include "ZQXJSTextCap.h"

// Script class "ZQXHudTxtScore": the text item's methods, then the score's.

ZQXJS_TRAITS(ZQX3DHudTxtScore, ZQXJSDerivedTraits<ZQX3DHudTxtScore, ZQX3DHudItem>);

namespace {

const JSClass kTxtScoreClass = ZQXJS_CLASS("ZQXHudTxtScore");

ZQXJS_METHOD(ZQX3DHudTxtScore, setPreFix) {
    // A call without an argument answers 0 and leaves the prefix as it is, rather than clearing
    // it.
    if (!zqxJSArgGiven(args, 0)) return args.rval().setInt32(0);
    args.rval().setInt32(self->SetPreFix(zqxJSCappedArg(cx, args, 0, "setPreFix")));
}
ZQXJS_METHOD(ZQX3DHudTxtScore, getPreFix) {
    // The result is set only if the script string could be created.
    if (JSString* s = zqxJSNewString(cx, self->GetPreFix())) args.rval().setString(s);
}
ZQXJS_METHOD(ZQX3DHudTxtScore, setPostFix) {
    if (!zqxJSArgGiven(args, 0)) return args.rval().setInt32(0);
    args.rval().setInt32(self->SetPostFix(zqxJSCappedArg(cx, args, 0, "setPostFix")));
}
ZQXJS_METHOD(ZQX3DHudTxtScore, getPostFix) {
    if (JSString* s = zqxJSNewString(cx, self->GetPostFix())) args.rval().setString(s);
}

const JSFunctionSpec kTxtScoreFS[] = {
    ZQXJS_CALL_SET("setShowAddMark", ZQX3DHudTxtScore, SetShowAddMark),
    ZQXJS_GET("getShowAddMark", ZQX3DHudTxtScore, GetShowAddMark),
    ZQXJS_FN("setPreFix", setPreFix),
    ZQXJS_FN("getPreFix", getPreFix),
    ZQXJS_FN("setPostFix", setPostFix),
    ZQXJS_FN("getPostFix", getPostFix),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudTxtScore, kTxtScoreClass);

int ZQX3DHudTxtScore::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudTextItem::SetupDynaPSandFS(instance, statics);
    // The count's methods come from a table template instantiated for this class, placed between
    // the text item's methods and the ones above.
    instance.AddFS(kHudScoreCountFS<ZQX3DHudTxtScore>);
    return instance.AddFS(kTxtScoreFS);
}
