/*
 * Connects HUD items to script in both directions. Script calls arrive in small wrappers that read
 * the arguments, call the native item and hand back a number, an object or a filled array. The
 * other way, the item makes its script object on demand, keeps it in iJSObj and calls the handlers
 * found there by name. Derived classes build on the same method table and the same object
 * creation.
 */
#include <js/Object.h>

#include "ZQX3DHudItem.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXJSHelper.h"
#include "ZQXJSEnding.h"

// Script class "ZQX3DHudItem": the tree, animation, flash and adjuster
// methods every HUD script class carries.

namespace {

const JSClass kHudItemClass = ZQXJS_CLASS("ZQX3DHudItem");

// Base methods take `this` of every HUD class.

ZQXJS_METHOD(ZQX3DHudItem, getPos) {
    // The position is written into the array the script passes in, not returned; the other vector
    // getters here work the same way.
    ZQXFXVECTOR v;
    self->GetPos(v);
    zqxJSFillVectorArg(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, setPos) {
    ZQXFXVECTOR v;
    // A failed read leaves the position as it was, since v would hold no usable value.
    if (zqxJSArgVector(cx, args, 0, v)) self->SetPos(v);
}
// Converts in place: the same array supplies the point and receives the result. If it can't be
// read, nothing is converted or written back.
ZQXJS_METHOD(ZQX3DHudItem, scr2Local) {
    ZQXFXVECTOR v;
    if (!zqxJSArgVector(cx, args, 0, v)) return;
    self->Scr2Local(v);
    zqxJSFillVectorArg(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, local2Scr) {
    ZQXFXVECTOR v;
    if (!zqxJSArgVector(cx, args, 0, v)) return;
    self->Local2Scr(v);
    zqxJSFillVectorArg(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, getAnchorNode) {
    ZQX3DNode* node = self->GetAnchorNode();
    // An item without an anchor node answers null.
    args.rval().setObjectOrNull(node ? node->GetJSObject(1) : nullptr);
}
ZQXJS_METHOD(ZQX3DHudItem, setAnchorNode) {
    // The reader's result is ignored below, so this zero vector is what a call without an offset
    // passes on.
    ZQXFXVECTOR offset = {0, 0, 0};
    zqxJSArgVector(cx, args, 1, offset);
    self->SetAnchorNode(zqxJSNativeArg<ZQX3DNode>(args, 0), offset);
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
    // Rooted because building the item runs script engine calls that may collect garbage.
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
    // No return value is set here when the string can't be made.
    if (JSString* s = zqxJSNewString(cx, self->GetId())) args.rval().setString(s);
}
ZQXJS_METHOD(ZQX3DHudItem, setId) {
    // Without this test a bare call would replace the id with whatever text a missing argument
    // reads as.
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetId(zqxJSArgText(cx, args, 0));
}
ZQXJS_METHOD(ZQX3DHudItem, getItemById) {
    zqxJSPutObject(args, self->GetItemById(zqxJSArgText(cx, args, 0)));
}
// The item jumps to its fade position, size and alpha, then moves to the show position at full
// size and alpha. Outside mode 3, a frame count of 0 is fine: the first update counts to 1, which
// is past 0, and lands on the targets without dividing.
ZQXJS_METHOD(ZQX3DHudItem, fadeIn) {
    if (ZQXJSEnding::Refused("fadeIn")) return;
    self->FadeIn(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1));
}
// Starts from the values the item has now, so a fade-out that interrupts a fade-in turns back from
// where it stands. The item is hidden at the end, before "onFadeDone" is called.
ZQXJS_METHOD(ZQX3DHudItem, fadeOut) {
    if (ZQXJSEnding::Refused("fadeOut")) return;
    self->FadeOut(zqxJSArgInt(cx, args, 0), zqxJSArgInt(cx, args, 1));
}
// One position serves both fades: FadeIn starts there and FadeOut ends there. The show position is
// only the target of FadeIn.
ZQXJS_METHOD(ZQX3DHudItem, getFadePos) {
    ZQXFXVECTOR v;
    self->GetFadePos(v);
    zqxJSFillVectorArg(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, setFadePos) {
    ZQXFXVECTOR v;
    if (zqxJSArgVector(cx, args, 0, v)) self->SetFadePos(v);
}
ZQXJS_METHOD(ZQX3DHudItem, getShowPos) {
    ZQXFXVECTOR v;
    self->GetShowPos(v);
    zqxJSFillVectorArg(cx, args, 0, v);
}
ZQXJS_METHOD(ZQX3DHudItem, setShowPos) {
    ZQXFXVECTOR v;
    if (zqxJSArgVector(cx, args, 0, v)) self->SetShowPos(v);
}
// Drawing treats flash mode 2 as a smooth sweep over 1024 timer ticks and other nonzero modes as
// an on/off switch. With a flash alpha of 0.25, mode 2 at tick 256 is halfway down and multiplies
// the alpha by 0.625.
ZQXJS_METHOD(ZQX3DHudItem, setFlash) {
    if (!zqxJSArgGiven(args, 0)) return;
    self->SetFlash(zqxJSArgInt(cx, args, 0), zqxJSArgFixed(cx, args, 1));
}
ZQXJS_METHOD(ZQX3DHudItem, getFirstAdTM) {
    zqxJSPutObject(args, self->GetFirstAdTM());
}
// Position in the chain matters, because Render multiplies the adjusters' matrices from first to
// last.
ZQXJS_METHOD(ZQX3DHudItem, addAdTMFirst) {
    zqxJSPutObject(args, self->AddAdTMFirst(zqxJSArgText(cx, args, 0)));
}
ZQXJS_METHOD(ZQX3DHudItem, addAdTMLast) {
    zqxJSPutObject(args, self->AddAdTMLast(zqxJSArgText(cx, args, 0)));
}
// The second argument must be an adjuster of this same item; otherwise no adjuster is made.
ZQXJS_METHOD(ZQX3DHudItem, insertAdTM) {
    auto before = zqxJSNativeArg<ZQX3DTMAdjuster>(args, 1);
    zqxJSPutObject(args, self->InsertAdTM(zqxJSArgText(cx, args, 0), before));
}
ZQXJS_METHOD(ZQX3DHudItem, removeAdTM) {
    self->RemoveAdTM(zqxJSNativeArg<ZQX3DTMAdjuster>(args, 0));
}

// JS_FS_END must stay last, since the table carries no length. Fixed-point getters and setters
// name a converter; the plain ones pass their value without one.
const JSFunctionSpec kItemFS[] = {
    ZQXJS_GET("getDisplay", ZQX3DHudItem, GetDisplay),
    ZQXJS_SET("setDisplay", ZQX3DHudItem, SetDisplay),
    ZQXJS_FN("getPos", getPos),
    ZQXJS_FN("setPos", setPos),
    ZQXJS_FN("scr2Local", scr2Local),
    ZQXJS_FN("local2Scr", local2Scr),
    ZQXJS_FN("getAnchorNode", getAnchorNode),
    ZQXJS_FN("setAnchorNode", setAnchorNode),
    ZQXJS_FN("hold", hold),
    ZQXJS_FN("release", release),
    ZQXJS_FN("getFather", getFather),
    ZQXJS_FN("firstChild", firstChild),
    ZQXJS_FN("getPreItem", getPreItem),
    ZQXJS_FN("getNextItem", getNextItem),
    ZQXJS_FN("appendNewChild", appendNewChild),
    ZQXJS_FN("insertNewBefore", insertNewBefore),
    ZQXJS_FN("appendChild", appendChild),
    ZQXJS_FN("insertBefore", insertBefore),
    ZQXJS_FN("removeChild", removeChild),
    ZQXJS_CALL("removeAllChild", ZQX3DHudItem, RemoveAllChild),
    ZQXJS_FN("hasChild", hasChild),
    ZQXJS_FN("getId", getId),
    ZQXJS_FN("setId", setId),
    ZQXJS_FN("getItemById", getItemById),
    ZQXJS_FN("fadeIn", fadeIn),
    ZQXJS_FN("fadeOut", fadeOut),
    ZQXJS_FN("getFadePos", getFadePos),
    ZQXJS_FN("setFadePos", setFadePos),
    ZQXJS_FN("getShowPos", getShowPos),
    ZQXJS_FN("setShowPos", setShowPos),
    ZQXJS_GET("getFadeSize", ZQX3DHudItem, GetFadeSize, ZQXJSHudFixed),
    ZQXJS_SET("setFadeSize", ZQX3DHudItem, SetFadeSize, ZQXJSFixed),
    ZQXJS_GET("getFadeAlpha", ZQX3DHudItem, GetFadeAlpha, ZQXJSHudFixed),
    ZQXJS_SET("setFadeAlpha", ZQX3DHudItem, SetFadeAlpha, ZQXJSFixed),
    ZQXJS_GET("isFlash", ZQX3DHudItem, IsFlash),
    ZQXJS_FN("setFlash", setFlash),
    ZQXJS_FN("getFirstAdTM", getFirstAdTM),
    ZQXJS_FN("addAdTMFirst", addAdTMFirst),
    ZQXJS_FN("addAdTMLast", addAdTMLast),
    ZQXJS_FN("insertAdTM", insertAdTM),
    ZQXJS_FN("removeAdTM", removeAdTM),
    JS_FS_END,
};

} // namespace

// Stops at the first element that can't be set and reports the script error; later elements keep
// their old values.
void zqxHudFillInts(JSContext* cx, const JS::CallArgs& args, unsigned i, const int* values, int count) {
    JS::RootedObject arr(cx, zqxJSArgObject(args, i));
    if (!arr) return;
    for (int k = 0; k < count; ++k)
        if (!JS_SetElement(cx, arr, k, values[k])) {
            zqxJSReportPending(cx);
            return;
        }
}

// True says only that the argument was an object. The result of reading the elements is not passed
// on, so callers should give values sensible defaults first.
bool zqxHudIntsArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int* values, int count) {
    JS::RootedObject arr(cx, zqxJSArgObject(args, i));
    if (!arr) return false;
    zqxGetIntArrayItems(cx, arr, 0, count, values);
    return true;
}

// ---- Script object ----

JSObject* ZQX3DHudItem::GetJSObject(int create) {
    // An object that already exists is returned even with create at 0 or after the item was freed,
    // so handlers that are still running keep finding it.
    if (JSObject* obj = iJSObj.Get()) return obj;
    // A freed item (its handler running, or kept by a script) gets no new
    // object that would outlive it.
    JSContext* cx = create && !iFreed ? JSCX() : nullptr;
    if (!cx) return nullptr;
    JSObject* obj = CreateJSObject(cx);
    // A failed creation is not remembered, so the next call with create set tries again.
    if (obj) iJSObj.Set(cx, obj);
    return obj;
}

JSObject* ZQX3DHudItem::NewJSObject(JSContext* cx, const JSClass& clasp,
                                    JSObject* (*initClass)(JSContext*, JS::HandleObject)) {
    // The class is registered before its first object is made. The object is given a ZQX3DHudItem
    // pointer whichever derived class asks, so code reading it back must start from that base
    // type.
    RegisterClass(&clasp);
    return zqxJSNewClassObject(cx, clasp, static_cast<ZQX3DHudItem*>(this), initClass);
}

// Never creates the script object: an item without one has nowhere to hold a handler, so the call
// does nothing. The object is rooted because the handler can run arbitrary script and trigger a
// collection. The value depends on the event, for example 0 when an anchored item leaves the
// screen and 1 when it returns.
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

// Adds instance methods only; the unnamed second parameter, for statics, gets nothing from this
// class.
int ZQX3DHudItem::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kItemFS);
}
