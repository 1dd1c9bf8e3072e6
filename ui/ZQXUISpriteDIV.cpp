/*
 * Shows one sprite as an item: it holds the sprite, the current program entry in iIndex and an
 * optional script callback. Paint draws the entry first and then asks the sprite once for the
 * next. When the program ends, the item starts again at entry 0 or goes through EndProgram, which
 * gives up the sprite, returns or hides the item and then calls the script. Setting a null sprite
 * also clears the callback.
 */
#include "ZQXUISpriteDIV.h"

#include "ZQXGenUIEnv.h"
#include "ZQXJSUISpriteDIV.h"
#include "ZQXRef.h"
#include "ZQXUIDiv.h"
#include "ZQXUISprite.h"

ZQXUISpriteDIV* ZQXUISpriteDIV::Create(ZQXGenUIEnv* env) {
    return new ZQXUISpriteDIV(env);
}

ZQXUISpriteDIV::ZQXUISpriteDIV(ZQXGenUIEnv* env) : ZQXUIItem(env) {
    iClassID.dwLow = 3;
    iAutoX = iAutoY = 0;
}

ZQXUISpriteDIV::~ZQXUISpriteDIV() {
    ZQXUISpriteDIV::Free();
}

void ZQXUISpriteDIV::Free() {
    if (lpSprite) {
        // The field is cleared before the release, so code that the release runs finds no sprite
        // here.
        ZQXUISprite* s = lpSprite;
        lpSprite = nullptr;
        s->Release();
    }
    ClearCallback();
    ZQXUIItem::Free();
}

int ZQXUISpriteDIV::Reset() {
    SetSprite(nullptr);
    ClearCallback();
    iState = iIndex = iStayCount = 0;
    iAutoFree = 1;
    ZQXUIItem::Reset();
    // Set after the base Reset, as in the constructor, so these zeros stand whatever the base
    // wrote.
    iAutoX = iAutoY = 0;
    return 0;
}

JSObject* ZQXUISpriteDIV::GetJSObject(int create) {
    if (!iJSObject.Get() && create) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!cx) return nullptr;
        JSObject* obj = ZQXJSUISpriteDIV::Create(cx, this);
        if (obj) iJSObject.Set(cx, obj);
    }
    return iJSObject.Get();
}

int ZQXUISpriteDIV::SetSprite(ZQXUISprite* sprite) {
    zqxRefAssign(lpSprite, sprite);
    if (sprite) {
        iIndex = 0;
        // Each axis follows the frame only while it is automatic: with iAutoW 1, iAutoH 0, a 32 x
        // 48 frame and an item of 100 x 20, the result is 32 x 20.
        SetSize(iAutoW ? sprite->iFrameW : iSize.w, iAutoH ? sprite->iFrameH : iSize.h);
    } else {
        ClearCallback();
    }
    return 0;
}

void ZQXUISpriteDIV::SetHidden(JSContext* cx, const char* name, JS::HandleValue v) {
    JS::RootedObject self(cx, iJSObject.Get());
    if (self && !JS_SetProperty(cx, self, name, v)) zqxJSReportPending(cx);
}

int ZQXUISpriteDIV::ClearCallback() {
    if (iCallback.initialized()) iCallback.reset();
    if (lpCallbackThis.initialized()) lpCallbackThis.reset();
    if (JSContext* cx = lpEnv->GetJSCX()) {
        JS::RootedValue undef(cx);
        SetHidden(cx, "__Callback", undef);
    }
    return 0;
}

int ZQXUISpriteDIV::SetCallback(JS::HandleValue fn, JS::HandleObject thisObj) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !fn.isObject() || !JS_ObjectIsFunction(&fn.toObject())) return ClearCallback();
    // A persistent root has to be tied to a context before it can hold a value; an earlier
    // callback may have left it tied.
    if (!iCallback.initialized()) iCallback.init(cx);
    if (!lpCallbackThis.initialized()) lpCallbackThis.init(cx);
    iCallback = fn;
    lpCallbackThis = thisObj;
    // The script object keeps them too, where scripts and the collector see them.
    GetJSObject(1);
    SetHidden(cx, "__Callback", fn);
    JS::RootedValue self(cx, thisObj ? JS::ObjectValue(*thisObj) : JS::NullValue());
    SetHidden(cx, "__CallbackThis", self);
    return 0;
}

int ZQXUISpriteDIV::HasCallback() const {
    return iCallback.initialized() && !iCallback.get().isNullOrUndefined();
}

int ZQXUISpriteDIV::CallCallback(JS::MutableHandleValue rval) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !HasCallback()) return -1;
    JS::RootedValue fn(cx, iCallback);
    JS::RootedObject self(cx, lpCallbackThis.initialized() ? lpCallbackThis.get() : nullptr);
    return zqxJSCall(cx, self, fn, JS::HandleValueArray::empty(), rval);
}

int ZQXUISpriteDIV::Paint(ZQXCanvas* canvas, ZQXPoint& origin) {
    ZQXUISprite* sprite = lpSprite;
    if (!sprite) return 0;
    ZQXRef<ZQXUISpriteDIV> hold = zqxProtect(this); // the sprite's callbacks may drop the division
    ZQXRef<ZQXUISprite> spriteHold = zqxProtect(sprite); // or replace its sprite
    sprite->DrawSprite(canvas, iIndex, origin.x, origin.y, ZQXPoint(iSize.w, iSize.h), 0, iRotate, iOpacity);
    if (iState == 0 && !ZQXUIDiv::FatherPausesSprites(lpFather)) {
        const int next = sprite->ToNext(iIndex, this);
        // A negative value means the program ended; with iAutoFree 0, a program of two frames and
        // STOP paints entries 0, 1, 0, 1 and so on.
        if (next >= 0)
            iIndex = next;
        else if (lpSprite == sprite && !iAutoFree) // a callback that changed the sprite decided already
            iIndex = 0;
        else if (lpSprite == sprite)
            EndProgram();
    }
    return 0;
}

void ZQXUISpriteDIV::EndProgram() {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return;
    // Copied to local roots because SetSprite(nullptr) below clears the stored callback.
    JS::RootedValue fn(cx, iCallback.initialized() ? iCallback.get() : JS::UndefinedValue());
    JS::RootedObject self(cx, lpCallbackThis.initialized() ? lpCallbackThis.get() : nullptr);
    SetSprite(nullptr);
    // Only a division keeps a pool; under any other father the item is
    // just hidden.
    if (lpFather && lpFather->IsDiv())
        static_cast<ZQXUIDiv*>(lpFather)->FreeSprite(this);
    else
        SetDisplay(0);
    // Called last and from local roots only, so the script may already reuse or drop this item.
    if (fn.isObject() && JS_ObjectIsFunction(&fn.toObject())) {
        JS::RootedValue ignored(cx);
        zqxJSCall(cx, self, fn, JS::HandleValueArray::empty(), &ignored);
    }
}
