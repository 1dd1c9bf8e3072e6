/*
 * Publishes the score item to scripts by stacking method tables: the textured item's first, then
 * the counting methods from the shared template, then unbindValue, which only this class adds
 * here.
 */
#include "ZQX3DHudItem.h"
#include "ZQX3DHudScore.h"
#include "ZQX3DHudScoreJS.h"
#include "ZQXJSHelper.h"

// Script class "ZQXHudScore": the textured item's methods, then the score's.

ZQXJS_TRAITS(ZQX3DHudScore, ZQXJSDerivedTraits<ZQX3DHudScore, ZQX3DHudItem>);

namespace {

const JSClass kScoreClass = ZQXJS_CLASS("ZQXHudScore");

const JSFunctionSpec kScoreFS[] = {
    ZQXJS_CALL("unbindValue", ZQX3DHudScore, UnbindValue),
    JS_FS_END,
};

} // namespace

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudScore, kScoreClass);

int ZQX3DHudScore::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudTexItem::SetupDynaPSandFS(instance, statics);
    instance.AddFS(kHudScoreCountFS<ZQX3DHudScore>);
    return instance.AddFS(kScoreFS);
}
