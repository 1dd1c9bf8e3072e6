/*
 * Gives scripts the methods of textured HUD items and icons. A method body converts the script's
 * arguments, calls the native object in self and puts any answer in args.rval(). Texture
 * rectangles and colours travel in arrays: a setter reads the one it is given, and a getter fills
 * the caller's array instead of returning a new one. The function tables tie the bodies to their
 * script names, and SetupDynaPSandFS adds them to a class.
 */
#include "ZQX3DHudIconItem.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"

// Script classes "ZQXHudTexItem" and "ZQXHudIcon": the HUD item's methods,
// then the texture's, then the icon's. Methods of a class take `this` of it
// and of every class derived from it.

ZQXJS_TRAITS(ZQX3DHudIconItem, ZQXJSDerivedTraits<ZQX3DHudIconItem, ZQX3DHudItem>);
ZQXJS_TRAITS(ZQX3DHudTexItem, ZQXJSDerivedTraits<ZQX3DHudTexItem, ZQX3DHudItem>);

namespace {

const JSClass kTexClass = ZQXJS_CLASS("ZQXHudTexItem");
const JSClass kIconClass = ZQXJS_CLASS("ZQXHudIcon");

ZQXJS_METHOD(ZQX3DHudTexItem, setTexURL) {
    // Given nothing it keeps its picture and answers as a load does.
    if (!zqxJSArgGiven(args, 0)) return args.rval().setInt32(0);
    args.rval().setInt32(self->SetTexURL(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudTexItem, getTexURL) {
    if (JSString* s = zqxJSNewString(cx, self->GetTexURL())) args.rval().setString(s);
}
ZQXJS_METHOD(ZQX3DHudTexItem, setTexUV) {
    JS::RootedObject arr(cx, zqxJSArgObject(args, 0));
    if (!arr) return;
    int r[4];
    self->GetTexUV(r);
    for (int i = 0; i < 4; ++i) {
        JS::RootedValue v(cx);
        if (!JS_GetElement(cx, arr, uint32_t(i), &v)) zqxJSReportPending(cx);
        // Scripts give fractions, stored as 16.16, so 0.25 becomes 16384. An element that is
        // absent or not a number counts as 0.
        double d = 0;
        if (v.isNumber()) d = v.toNumber();
        r[i] = int(float(d) * 65536.0f);
    }
    self->SetTexUV(r);
}
ZQXJS_METHOD(ZQX3DHudTexItem, getTexUV) {
    int r[4];
    self->GetTexUV(r);
    JS::RootedObject arr(cx, zqxJSArgObject(args, 0));
    if (!arr) return;
    for (int i = 0; i < 4; ++i)
        if (!JS_SetElement(cx, arr, uint32_t(i), zqxJSHudNumber(r[i]))) zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQX3DHudIconItem, setColor) {
    int c[4] = {0, 0, 0, 0};
    // The order is red, green, blue, alpha, as getColor returns them. If the argument cannot be
    // read as such a list, the colour stays as it was.
    if (zqxHudIntsArg(cx, args, 0, c, 4)) self->SetColor(c);
}
ZQXJS_METHOD(ZQX3DHudIconItem, getColor) {
    int c[4];
    self->GetColor(c);
    zqxHudFillInts(cx, args, 0, c, 4);
}
ZQXJS_METHOD(ZQX3DHudIconItem, getFirstUVAdTM) {
    zqxJSPutObject(args, self->GetFirstUVAdTM());
}
ZQXJS_METHOD(ZQX3DHudIconItem, addUVAdTMFirst) {
    zqxJSPutObject(args, self->AddUVAdTMFirst(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudIconItem, addUVAdTMLast) {
    zqxJSPutObject(args, self->AddUVAdTMLast(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudIconItem, insertUVAdTM) {
    // The script passes the kind first and the adjuster to insert before second. InsertUVAdTM
    // accepts only one from this icon's chain; with none, or another icon's, nothing is added.
    auto before = zqxJSNativeArg<ZQX3DTMAdjuster>(args, 1);
    zqxJSPutObject(args, self->InsertUVAdTM(zqxJSArgText(cx, args, 0), before));
}
ZQXJS_METHOD(ZQX3DHudIconItem, removeUVAdTM) {
    self->RemoveUVAdTM(zqxJSNativeArg<ZQX3DTMAdjuster>(args, 0));
}

const JSFunctionSpec kTexFS[] = {
    ZQXJS_FN("setTexURL", setTexURL), ZQXJS_FN("getTexURL", getTexURL),
    ZQXJS_FN("setTexUV", setTexUV),   ZQXJS_FN("getTexUV", getTexUV),
    JS_FS_END,
};

// A new method needs an entry above JS_FS_END, which ends the table. Width and height need no body
// of their own, as the macros bind the native accessors with a fixed-point conversion.
const JSFunctionSpec kIconFS[] = {
    ZQXJS_FN("setColor", setColor),
    ZQXJS_FN("getColor", getColor),
    ZQXJS_GET("getW", ZQX3DHudIconItem, GetW, ZQXJSHudFixed),
    ZQXJS_SET("setW", ZQX3DHudIconItem, SetW, ZQXJSFixed),
    ZQXJS_GET("getH", ZQX3DHudIconItem, GetH, ZQXJSHudFixed),
    ZQXJS_SET("setH", ZQX3DHudIconItem, SetH, ZQXJSFixed),
    ZQXJS_FN("getFirstUVAdTM", getFirstUVAdTM),
    ZQXJS_FN("addUVAdTMFirst", addUVAdTMFirst),
    ZQXJS_FN("addUVAdTMLast", addUVAdTMLast),
    ZQXJS_FN("insertUVAdTM", insertUVAdTM),
    ZQXJS_FN("removeUVAdTM", removeUVAdTM),
    JS_FS_END,
};

} // namespace

// A textured item has no object of its own class: its class only carries
// the methods the icon and the other textured items inherit.
ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQX3DHudTexItem, kTexClass, RegisterClass(&kTexClass))
ZQXJS_BOUND_CLASS(ZQX3DHudTexItem, kTexClass);

int ZQX3DHudTexItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTexFS);
}

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudIconItem, kIconClass);

int ZQX3DHudIconItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    // Goes through the texture class, not straight to ZQX3DHudItem, so an icon also gets the
    // entries of kTexFS. The result returned is that of the icon's own table alone.
    ZQX3DHudTexItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kIconFS);
}
