#include <js/Object.h>

#include "ZQX3DHudJS.h"
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"

// Script class "ZQX3DHudItem": the tree, animation, flash and adjuster
// methods every HUD script class carries.

namespace {

const JSClass kHudItemClass = ZQXJS_CLASS("ZQX3DHudItem");

// Base methods take `this` of every HUD class.
ZQX3DHudItem* ThisItem(JSContext*, const JS::CallArgs& args) {
    return args.thisv().isObject() ? ZQX3DHudItem::ItemOf(&args.thisv().toObject()) : nullptr;
}

ZQX3DHudItem* ItemArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? ZQX3DHudItem::ItemOf(&args[i].toObject()) : nullptr;
}

void SetItemResult(const JS::CallArgs& args, ZQX3DHudItem* item) {
    zqx3DSetObjectResult(args, item ? item->GetJSObject(1) : nullptr);
}

void SetAdjusterResult(const JS::CallArgs& args, ZQX3DTMAdjuster* adj) {
    zqx3DSetObjectResult(args, adj ? adj->GetJSObject(1) : nullptr);
}

ZQXString TextArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString text;
    if (i < args.length()) zqxJSVAL2String(cx, args[i], text);
    return text;
}

// A description argument: an object (arrays included), else null.
JSObject* ObjectArg(const JS::CallArgs& args, unsigned i) {
    return i < args.length() && args[i].isObject() ? &args[i].toObject() : nullptr;
}

#define ZQX_ITEM_METHOD(name) ZQX_HUD_METHOD(ZQX3DHudItem, ThisItem, name)

ZQX_ITEM_METHOD(getDisplay) {
    args.rval().setInt32(item->GetDisplay());
}
ZQX_ITEM_METHOD(setDisplay) {
    item->SetDisplay(zqx3DIntArg(cx, args, 0));
}
ZQX_ITEM_METHOD(getPos) {
    ZQXFXVECTOR v;
    item->GetPos(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQX_ITEM_METHOD(setPos) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 0, v)) item->SetPos(v);
}
ZQX_ITEM_METHOD(scr2Local) {
    ZQXFXVECTOR v;
    if (!zqx3DVectorArg(cx, args, 0, v)) return;
    item->Scr2Local(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQX_ITEM_METHOD(local2Scr) {
    ZQXFXVECTOR v;
    if (!zqx3DVectorArg(cx, args, 0, v)) return;
    item->Local2Scr(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQX_ITEM_METHOD(getAnchorNode) {
    ZQX3DNode* node = item->GetAnchorNode();
    zqx3DSetObjectResult(args, node ? node->GetJSObject(1) : nullptr);
}
ZQX_ITEM_METHOD(setAnchorNode) {
    ZQXFXVECTOR offset = {0, 0, 0};
    zqx3DVectorArg(cx, args, 1, offset);
    item->SetAnchorNode(args.length() > 0 ? ZQX3DNode::NodeOf(args[0]) : nullptr, offset);
}
ZQX_ITEM_METHOD(hold) {
    item->Hold_JS();
}
ZQX_ITEM_METHOD(release) {
    item->Release_JS();
}
ZQX_ITEM_METHOD(getFather) {
    SetItemResult(args, item->GetFather());
}
ZQX_ITEM_METHOD(firstChild) {
    SetItemResult(args, item->FirstChild());
}
ZQX_ITEM_METHOD(getPreItem) {
    SetItemResult(args, item->GetPreItem());
}
ZQX_ITEM_METHOD(getNextItem) {
    SetItemResult(args, item->GetNextItem());
}
ZQX_ITEM_METHOD(appendNewChild) {
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    SetItemResult(args, item->AppendNewChild(desc));
}
ZQX_ITEM_METHOD(insertNewBefore) {
    JS::RootedObject desc(cx, ObjectArg(args, 0));
    SetItemResult(args, item->InsertNewBefore(desc, ItemArg(args, 1)));
}
ZQX_ITEM_METHOD(appendChild) {
    args.rval().setInt32(item->AppendChild(ItemArg(args, 0)));
}
ZQX_ITEM_METHOD(insertBefore) {
    args.rval().setInt32(item->InsertBefore(ItemArg(args, 0), ItemArg(args, 1)));
}
ZQX_ITEM_METHOD(removeChild) {
    args.rval().setInt32(item->RemoveChild(ItemArg(args, 0)));
}
ZQX_ITEM_METHOD(removeAllChild) {
    args.rval().setInt32(item->RemoveAllChild());
}
ZQX_ITEM_METHOD(hasChild) {
    args.rval().setInt32(item->HasChild(ItemArg(args, 0)));
}
ZQX_ITEM_METHOD(getId) {
    if (JSString* s = zqxJSNewString(cx, item->GetId())) args.rval().setString(s);
}
ZQX_ITEM_METHOD(setId) {
    item->SetId(TextArg(cx, args, 0));
}
ZQX_ITEM_METHOD(getItemById) {
    SetItemResult(args, item->GetItemById(TextArg(cx, args, 0)));
}
ZQX_ITEM_METHOD(fadeIn) {
    item->FadeIn(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1));
}
ZQX_ITEM_METHOD(fadeOut) {
    item->FadeOut(zqx3DIntArg(cx, args, 0), zqx3DIntArg(cx, args, 1));
}
ZQX_ITEM_METHOD(getFadePos) {
    ZQXFXVECTOR v;
    item->GetFadePos(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQX_ITEM_METHOD(setFadePos) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 0, v)) item->SetFadePos(v);
}
ZQX_ITEM_METHOD(getShowPos) {
    ZQXFXVECTOR v;
    item->GetShowPos(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQX_ITEM_METHOD(setShowPos) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 0, v)) item->SetShowPos(v);
}
ZQX_ITEM_METHOD(getFadeSize) {
    args.rval().setNumber(zqxHudNumber(item->GetFadeSize()));
}
ZQX_ITEM_METHOD(setFadeSize) {
    item->SetFadeSize(zqx3DFixedArg(cx, args, 0));
}
ZQX_ITEM_METHOD(getFadeAlpha) {
    args.rval().setNumber(zqxHudNumber(item->GetFadeAlpha()));
}
ZQX_ITEM_METHOD(setFadeAlpha) {
    item->SetFadeAlpha(zqx3DFixedArg(cx, args, 0));
}
ZQX_ITEM_METHOD(isFlash) {
    args.rval().setInt32(item->IsFlash());
}
ZQX_ITEM_METHOD(setFlash) {
    item->SetFlash(zqx3DIntArg(cx, args, 0), zqx3DFixedArg(cx, args, 1));
}
ZQX_ITEM_METHOD(getFirstAdTM) {
    SetAdjusterResult(args, item->GetFirstAdTM());
}
ZQX_ITEM_METHOD(addAdTMFirst) {
    SetAdjusterResult(args, item->AddAdTMFirst(TextArg(cx, args, 0)));
}
ZQX_ITEM_METHOD(addAdTMLast) {
    SetAdjusterResult(args, item->AddAdTMLast(TextArg(cx, args, 0)));
}
ZQX_ITEM_METHOD(insertAdTM) {
    ZQX3DTMAdjuster* before = args.length() > 1 ? ZQX3DTMAdjuster::AdjusterOf(args[1]) : nullptr;
    SetAdjusterResult(args, item->InsertAdTM(TextArg(cx, args, 0), before));
}
ZQX_ITEM_METHOD(removeAdTM) {
    item->RemoveAdTM(args.length() > 0 ? ZQX3DTMAdjuster::AdjusterOf(args[0]) : nullptr);
}

#undef ZQX_ITEM_METHOD

const JSFunctionSpec kItemFS[] = {
    JS_FN("getDisplay", getDisplay, 0, 0),       JS_FN("setDisplay", setDisplay, 1, 0),
    JS_FN("getPos", getPos, 1, 0),               JS_FN("setPos", setPos, 1, 0),
    JS_FN("scr2Local", scr2Local, 1, 0),         JS_FN("local2Scr", local2Scr, 1, 0),
    JS_FN("getAnchorNode", getAnchorNode, 0, 0), JS_FN("setAnchorNode", setAnchorNode, 2, 0),
    JS_FN("hold", hold, 0, 0),                   JS_FN("release", release, 0, 0),
    JS_FN("getFather", getFather, 0, 0),         JS_FN("firstChild", firstChild, 0, 0),
    JS_FN("getPreItem", getPreItem, 0, 0),       JS_FN("getNextItem", getNextItem, 0, 0),
    JS_FN("appendNewChild", appendNewChild, 1, 0), JS_FN("insertNewBefore", insertNewBefore, 2, 0),
    JS_FN("appendChild", appendChild, 1, 0),     JS_FN("insertBefore", insertBefore, 2, 0),
    JS_FN("removeChild", removeChild, 1, 0),     JS_FN("removeAllChild", removeAllChild, 0, 0),
    JS_FN("hasChild", hasChild, 1, 0),           JS_FN("getId", getId, 0, 0),
    JS_FN("setId", setId, 1, 0),                 JS_FN("getItemById", getItemById, 1, 0),
    JS_FN("fadeIn", fadeIn, 2, 0),               JS_FN("fadeOut", fadeOut, 2, 0),
    JS_FN("getFadePos", getFadePos, 1, 0),       JS_FN("setFadePos", setFadePos, 1, 0),
    JS_FN("getShowPos", getShowPos, 1, 0),       JS_FN("setShowPos", setShowPos, 1, 0),
    JS_FN("getFadeSize", getFadeSize, 0, 0),     JS_FN("setFadeSize", setFadeSize, 1, 0),
    JS_FN("getFadeAlpha", getFadeAlpha, 0, 0),   JS_FN("setFadeAlpha", setFadeAlpha, 1, 0),
    JS_FN("isFlash", isFlash, 0, 0),             JS_FN("setFlash", setFlash, 2, 0),
    JS_FN("getFirstAdTM", getFirstAdTM, 0, 0),   JS_FN("addAdTMFirst", addAdTMFirst, 1, 0),
    JS_FN("addAdTMLast", addAdTMLast, 1, 0),     JS_FN("insertAdTM", insertAdTM, 2, 0),
    JS_FN("removeAdTM", removeAdTM, 1, 0),       JS_FS_END,
};

} // namespace

void zqxHudFillVector(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXFXVECTOR& v) {
    if (i >= args.length() || !args[i].isObject()) return;
    JS::RootedObject arr(cx, &args[i].toObject());
    const int c[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k)
        if (!JS_SetElement(cx, arr, k, zqxHudNumber(c[k]))) {
            zqxJSReportPending(cx);
            return;
        }
}

void zqxHudFillInts(JSContext* cx, const JS::CallArgs& args, unsigned i, const int* values, int count) {
    if (i >= args.length() || !args[i].isObject()) return;
    JS::RootedObject arr(cx, &args[i].toObject());
    for (int k = 0; k < count; ++k)
        if (!JS_SetElement(cx, arr, k, values[k])) {
            zqxJSReportPending(cx);
            return;
        }
}

bool zqxHudIntsArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int* values, int count) {
    if (i >= args.length() || !args[i].isObject()) return false;
    JS::RootedObject arr(cx, &args[i].toObject());
    zqxGetIntArrayItems(cx, arr, 0, count, values);
    return true;
}

// ---- Script object ----

JSObject* ZQX3DHudItem::GetJSObject(int create) {
    if (JSObject* obj = iJSObj.Get()) return obj;
    // A freed item (its handler running, or kept by a script) gets no new
    // object that would outlive it.
    JSContext* cx = create && !iFreed ? JSCX() : nullptr;
    if (!cx) return nullptr;
    JSObject* obj = CreateJSObject(cx);
    if (obj) iJSObj.Set(cx, obj);
    return obj;
}

JSObject* ZQX3DHudItem::CreateJSObject(JSContext* cx) {
    return NewJSObject(cx, kHudItemClass, &ZQX3DHudItem::InitClass);
}

JSObject* ZQX3DHudItem::NewJSObject(JSContext* cx, const JSClass& clasp,
                                    JSObject* (*initClass)(JSContext*, JS::HandleObject)) {
    RegisterClass(&clasp);
    return zqx3DNewJSObject(cx, clasp, static_cast<ZQX3DHudItem*>(this), initClass);
}

void ZQX3DHudItem::CallHandler(const char* name, int value) {
    JSContext* cx = JSCX();
    if (!cx || !iJSObj.Get()) return;
    JS::RootedObject obj(cx, iJSObj.Get());
    JS::RootedValue arg(cx, JS::Int32Value(value));
    zqx3DCallHandler(cx, obj, name, JS::HandleValueArray(arg));
}

void ZQX3DHudItem::CallHandler(const char* name) {
    JSContext* cx = JSCX();
    if (!cx || !iJSObj.Get()) return;
    JS::RootedObject obj(cx, iJSObj.Get());
    zqx3DCallHandler(cx, obj, name, JS::HandleValueArray::empty());
}

JSObject* ZQX3DHudItem::InitClass(JSContext* cx, JS::HandleObject global) {
    RegisterClass(&kHudItemClass);
    return zqxJSInitDynaClass<ZQX3DHudItem>(cx, global, kHudItemClass);
}

int ZQX3DHudItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kItemFS);
}
