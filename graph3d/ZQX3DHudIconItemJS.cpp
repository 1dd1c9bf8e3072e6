#include "ZQX3DHudIconItem.h"
#include "ZQX3DHudJS.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"

// Script classes "ZQXHudTexItem" and "ZQXHudIcon": the HUD item's methods,
// then the texture's, then the icon's. Methods of a class take `this` of it
// and of every class derived from it.

namespace {

const JSClass kTexClass = ZQXJS_CLASS("ZQXHudTexItem");
const JSClass kIconClass = ZQXJS_CLASS("ZQXHudIcon");

template <class T> T* ThisAs(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? dynamic_cast<T*>(ZQX3DHudItem::ItemOf(&args.thisv().toObject())) : nullptr;
}

ZQXString TextArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString text;
    if (i < args.length()) zqxJSVAL2String(cx, args[i], text);
    return text;
}

void SetAdjusterResult(const JS::CallArgs& args, ZQX3DTMAdjuster* adj) {
    zqx3DSetObjectResult(args, adj ? adj->GetJSObject(1) : nullptr);
}

#define ZQX_TEX_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudTexItem, ThisAs<ZQX3DHudTexItem>, name)
#define ZQX_ICON_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudIconItem, ThisAs<ZQX3DHudIconItem>, name)

ZQX_TEX_METHOD(setTexURL) {
    args.rval().setInt32(item->SetTexURL(TextArg(cx, args, 0)));
}
ZQX_TEX_METHOD(getTexURL) {
    if (JSString* s = zqxJSNewString(cx, item->GetTexURL())) args.rval().setString(s);
}
ZQX_TEX_METHOD(setTexUV) {
    JS::RootedObject arr(cx, args.length() > 0 && args[0].isObject() ? &args[0].toObject() : nullptr);
    if (!arr) return;
    int r[4];
    item->GetTexUV(r);
    for (int i = 0; i < 4; ++i) {
        JS::RootedValue v(cx);
        if (!JS_GetElement(cx, arr, uint32_t(i), &v)) zqxJSReportPending(cx);
        double d = 0;
        if (v.isNumber()) d = v.toNumber();
        r[i] = int(float(d) * 65536.0f);
    }
    item->SetTexUV(r);
}
ZQX_TEX_METHOD(getTexUV) {
    int r[4];
    item->GetTexUV(r);
    JS::RootedObject arr(cx, args.length() > 0 && args[0].isObject() ? &args[0].toObject() : nullptr);
    if (!arr) return;
    for (int i = 0; i < 4; ++i)
        if (!JS_SetElement(cx, arr, uint32_t(i), zqxHudNumber(r[i]))) zqxJSReportPending(cx);
}

ZQX_ICON_METHOD(setColor) {
    int c[4] = {0, 0, 0, 0};
    if (zqxHudIntsArg(cx, args, 0, c, 4)) item->SetColor(c);
}
ZQX_ICON_METHOD(getColor) {
    int c[4];
    item->GetColor(c);
    zqxHudFillInts(cx, args, 0, c, 4);
}
ZQX_ICON_METHOD(getW) {
    args.rval().setNumber(zqxHudNumber(item->GetW()));
}
ZQX_ICON_METHOD(setW) {
    item->SetW(zqx3DFixedArg(cx, args, 0));
}
ZQX_ICON_METHOD(getH) {
    args.rval().setNumber(zqxHudNumber(item->GetH()));
}
ZQX_ICON_METHOD(setH) {
    item->SetH(zqx3DFixedArg(cx, args, 0));
}
ZQX_ICON_METHOD(getFirstUVAdTM) {
    SetAdjusterResult(args, item->GetFirstUVAdTM());
}
ZQX_ICON_METHOD(addUVAdTMFirst) {
    SetAdjusterResult(args, item->AddUVAdTMFirst(TextArg(cx, args, 0)));
}
ZQX_ICON_METHOD(addUVAdTMLast) {
    SetAdjusterResult(args, item->AddUVAdTMLast(TextArg(cx, args, 0)));
}
ZQX_ICON_METHOD(insertUVAdTM) {
    ZQX3DTMAdjuster* before = args.length() > 1 ? ZQX3DTMAdjuster::AdjusterOf(args[1]) : nullptr;
    SetAdjusterResult(args, item->InsertUVAdTM(TextArg(cx, args, 0), before));
}
ZQX_ICON_METHOD(removeUVAdTM) {
    item->RemoveUVAdTM(args.length() > 0 ? ZQX3DTMAdjuster::AdjusterOf(args[0]) : nullptr);
}

#undef ZQX_TEX_METHOD
#undef ZQX_ICON_METHOD

const JSFunctionSpec kTexFS[] = {
    JS_FN("setTexURL", setTexURL, 1, 0), JS_FN("getTexURL", getTexURL, 0, 0),
    JS_FN("setTexUV", setTexUV, 1, 0),   JS_FN("getTexUV", getTexUV, 1, 0),
    JS_FS_END,
};

const JSFunctionSpec kIconFS[] = {
    JS_FN("setColor", setColor, 1, 0),
    JS_FN("getColor", getColor, 1, 0),
    JS_FN("getW", getW, 0, 0),
    JS_FN("setW", setW, 1, 0),
    JS_FN("getH", getH, 0, 0),
    JS_FN("setH", setH, 1, 0),
    JS_FN("getFirstUVAdTM", getFirstUVAdTM, 0, 0),
    JS_FN("addUVAdTMFirst", addUVAdTMFirst, 1, 0),
    JS_FN("addUVAdTMLast", addUVAdTMLast, 1, 0),
    JS_FN("insertUVAdTM", insertUVAdTM, 2, 0),
    JS_FN("removeUVAdTM", removeUVAdTM, 1, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQX3DHudTexItem::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kTexClass);
    return zqxJSInitDynaClass<ZQX3DHudTexItem>(cx, global, kTexClass);
}

int ZQX3DHudTexItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kTexFS);
}

JSObject* ZQX3DHudIconItem::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kIconClass, &ZQX3DHudIconItem::InitClass);
}

JSObject* ZQX3DHudIconItem::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kIconClass);
    return zqxJSInitDynaClass<ZQX3DHudIconItem>(cx, global, kIconClass);
}

int ZQX3DHudIconItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQX3DHudTexItem::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kIconFS);
}
