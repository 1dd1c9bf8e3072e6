#include <js/Object.h>

#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"

// Script class "ZQX3DHudItem": the tree, animation, flash and adjuster
// methods every HUD script class carries.

namespace {

const JSClass kHudItemClass = ZQXJS_CLASS("ZQX3DHudItem");

// Base methods take `this` of every HUD class.

ZQXJS_METHOD(ZQX3DHudItem, getPos) {
    ZQXFXVECTOR v;
    self->GetPos(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, setPos) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 0, v)) self->SetPos(v);
}
ZQXJS_METHOD(ZQX3DHudItem, scr2Local) {
    ZQXFXVECTOR v;
    if (!zqx3DVectorArg(cx, args, 0, v)) return;
    self->Scr2Local(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, local2Scr) {
    ZQXFXVECTOR v;
    if (!zqx3DVectorArg(cx, args, 0, v)) return;
    self->Local2Scr(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, getAnchorNode) {
    ZQX3DNode* node = self->GetAnchorNode();
    args.rval().setObjectOrNull(node ? node->GetJSObject(1) : nullptr);
}
ZQXJS_METHOD(ZQX3DHudItem, setAnchorNode) {
    ZQXFXVECTOR offset = {0, 0, 0};
    zqx3DVectorArg(cx, args, 1, offset);
    self->SetAnchorNode(args.length() > 0 ? ZQX3DNode::NodeOf(args[0]) : nullptr, offset);
}
ZQXJS_METHOD(ZQX3DHudItem, hold) {
    self->Hold_JS();
}
ZQXJS_METHOD(ZQX3DHudItem, release) {
    self->Release_JS();
}
ZQXJS_METHOD(ZQX3DHudItem, getFather) {
    zqxJSPutObject(args, self->GetFather());
}
ZQXJS_METHOD(ZQX3DHudItem, firstChild) {
    zqxJSPutObject(args, self->FirstChild());
}
ZQXJS_METHOD(ZQX3DHudItem, getPreItem) {
    zqxJSPutObject(args, self->GetPreItem());
}
ZQXJS_METHOD(ZQX3DHudItem, getNextItem) {
    zqxJSPutObject(args, self->GetNextItem());
}
ZQXJS_METHOD(ZQX3DHudItem, appendNewChild) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    zqxJSPutObject(args, self->AppendNewChild(desc));
}
ZQXJS_METHOD(ZQX3DHudItem, insertNewBefore) {
    JS::RootedObject desc(cx, zqxJSArgObject(args, 0));
    zqxJSPutObject(args, self->InsertNewBefore(desc, zqxJSNativeArg<ZQX3DHudItem>(args, 1)));
}
ZQXJS_METHOD(ZQX3DHudItem, appendChild) {
    args.rval().setInt32(self->AppendChild(zqxJSNativeArg<ZQX3DHudItem>(args, 0)));
}
ZQXJS_METHOD(ZQX3DHudItem, insertBefore) {
    args.rval().setInt32(
        self->InsertBefore(zqxJSNativeArg<ZQX3DHudItem>(args, 0), zqxJSNativeArg<ZQX3DHudItem>(args, 1)));
}
ZQXJS_METHOD(ZQX3DHudItem, removeChild) {
    args.rval().setInt32(self->RemoveChild(zqxJSNativeArg<ZQX3DHudItem>(args, 0)));
}
ZQXJS_METHOD(ZQX3DHudItem, hasChild) {
    args.rval().setInt32(self->HasChild(zqxJSNativeArg<ZQX3DHudItem>(args, 0)));
}
ZQXJS_METHOD(ZQX3DHudItem, getId) {
    if (JSString* s = zqxJSNewString(cx, self->GetId())) args.rval().setString(s);
}
ZQXJS_METHOD(ZQX3DHudItem, setId) {
    self->SetId(zqxJSArgText(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudItem, getItemById) {
    zqxJSPutObject(args, self->GetItemById(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudItem, fadeIn) {
    self->FadeIn(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1));
}
ZQXJS_METHOD(ZQX3DHudItem, fadeOut) {
    self->FadeOut(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1));
}
ZQXJS_METHOD(ZQX3DHudItem, getFadePos) {
    ZQXFXVECTOR v;
    self->GetFadePos(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, setFadePos) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 0, v)) self->SetFadePos(v);
}
ZQXJS_METHOD(ZQX3DHudItem, getShowPos) {
    ZQXFXVECTOR v;
    self->GetShowPos(v);
    zqxHudFillVector(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, setShowPos) {
    ZQXFXVECTOR v;
    if (zqx3DVectorArg(cx, args, 0, v)) self->SetShowPos(v);
}
ZQXJS_METHOD(ZQX3DHudItem, setFlash) {
    self->SetFlash(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1));
}
ZQXJS_METHOD(ZQX3DHudItem, getFirstAdTM) {
    zqxJSPutObject(args, self->GetFirstAdTM());
}
ZQXJS_METHOD(ZQX3DHudItem, addAdTMFirst) {
    zqxJSPutObject(args, self->AddAdTMFirst(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudItem, addAdTMLast) {
    zqxJSPutObject(args, self->AddAdTMLast(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudItem, insertAdTM) {
    ZQX3DTMAdjuster* before = args.length() > 1 ? ZQX3DTMAdjuster::AdjusterOf(args[1]) : nullptr;
    zqxJSPutObject(args, self->InsertAdTM(zqxJSArgText(cx, args, 0), before));
}
ZQXJS_METHOD(ZQX3DHudItem, removeAdTM) {
    self->RemoveAdTM(args.length() > 0 ? ZQX3DTMAdjuster::AdjusterOf(args[0]) : nullptr);
}

const JSFunctionSpec kItemFS[] = {
    ZQXJS_GET("getDisplay", ZQX3DHudItem, GetDisplay),
    ZQXJS_SET("setDisplay", ZQX3DHudItem, SetDisplay),
    JS_FN("getPos", getPos, 0, 0),
    JS_FN("setPos", setPos, 0, 0),
    JS_FN("scr2Local", scr2Local, 0, 0),
    JS_FN("local2Scr", local2Scr, 0, 0),
    JS_FN("getAnchorNode", getAnchorNode, 0, 0),
    JS_FN("setAnchorNode", setAnchorNode, 0, 0),
    JS_FN("hold", hold, 0, 0),
    JS_FN("release", release, 0, 0),
    JS_FN("getFather", getFather, 0, 0),
    JS_FN("firstChild", firstChild, 0, 0),
    JS_FN("getPreItem", getPreItem, 0, 0),
    JS_FN("getNextItem", getNextItem, 0, 0),
    JS_FN("appendNewChild", appendNewChild, 0, 0),
    JS_FN("insertNewBefore", insertNewBefore, 0, 0),
    JS_FN("appendChild", appendChild, 0, 0),
    JS_FN("insertBefore", insertBefore, 0, 0),
    JS_FN("removeChild", removeChild, 0, 0),
    ZQXJS_CALL("removeAllChild", ZQX3DHudItem, RemoveAllChild),
    JS_FN("hasChild", hasChild, 0, 0),
    JS_FN("getId", getId, 0, 0),
    JS_FN("setId", setId, 0, 0),
    JS_FN("getItemById", getItemById, 0, 0),
    JS_FN("fadeIn", fadeIn, 0, 0),
    JS_FN("fadeOut", fadeOut, 0, 0),
    JS_FN("getFadePos", getFadePos, 0, 0),
    JS_FN("setFadePos", setFadePos, 0, 0),
    JS_FN("getShowPos", getShowPos, 0, 0),
    JS_FN("setShowPos", setShowPos, 0, 0),
    ZQXJS_GET("getFadeSize", ZQX3DHudItem, GetFadeSize, ZQXJSHudFixed),
    ZQXJS_SET("setFadeSize", ZQX3DHudItem, SetFadeSize, ZQXJSFixed),
    ZQXJS_GET("getFadeAlpha", ZQX3DHudItem, GetFadeAlpha, ZQXJSHudFixed),
    ZQXJS_SET("setFadeAlpha", ZQX3DHudItem, SetFadeAlpha, ZQXJSFixed),
    ZQXJS_GET("isFlash", ZQX3DHudItem, IsFlash),
    JS_FN("setFlash", setFlash, 0, 0),
    JS_FN("getFirstAdTM", getFirstAdTM, 0, 0),
    JS_FN("addAdTMFirst", addAdTMFirst, 0, 0),
    JS_FN("addAdTMLast", addAdTMLast, 0, 0),
    JS_FN("insertAdTM", insertAdTM, 0, 0),
    JS_FN("removeAdTM", removeAdTM, 0, 0),
    JS_FS_END,
};

} // namespace

void zqxHudFillVector(JSContext* cx, const JS::CallArgs& args, unsigned i, const ZQXFXVECTOR& v) {
    if (i >= args.length() || !args[i].isObject()) return;
    JS::RootedObject arr(cx, &args[i].toObject());
    const int c[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k)
        if (!JS_SetElement(cx, arr, k, zqxJSHudNumber(c[k]))) {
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

JSObject* ZQX3DHudItem::NewJSObject(JSContext* cx, const JSClass& clasp,
                                    JSObject* (*initClass)(JSContext*, JS::HandleObject)) {
    RegisterClass(&clasp);
    return zqxJSNewClassObject(cx, clasp, static_cast<ZQX3DHudItem*>(this), initClass);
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

ZQX_HUD_CLASS_FUNCTIONS(ZQX3DHudItem, kHudItemClass);

int ZQX3DHudItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kItemFS);
}
