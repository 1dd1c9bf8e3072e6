/*
 * Keeps a game unit's state, its script object and its places in two intrusive chains. A script
 * description fills the fields; the script object is made on first request and hears of death,
 * dropping and freeing through named handlers. The grid and linear chains have separate links, so
 * a unit can sit in one of each at once.
 */
#include "ZQX3DGameUnit.h"

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"
#include "ZQXSGameKit.h"
#include "ZQXUI3DLayer.h"

ZQX3DGameUnit::ZQX3DGameUnit(ZQXUI3DLayer* layer)
    : lpLayer(layer), lp3DEnv(layer ? layer->Get3DEnv() : nullptr) {}

ZQX3DGameUnit::~ZQX3DGameUnit() {
    ZQX3DGameUnit::Free();
}

void ZQX3DGameUnit::Free() {
    // The flag is set before "onFree" runs, so a handler that leads back here does nothing and the
    // destructor cannot repeat it.
    if (iFreed) return;
    iFreed = 1;
    CallBack("onFree");
    // The script object may outlive the unit: it loses its native first.
    iJSObj.Reset();
}

JSContext* ZQX3DGameUnit::GetJSCX() const {
    return zqx3DJSCX(lp3DEnv);
}

void ZQX3DGameUnit::CallBack(const char* name) {
    JSObject* raw = iJSObj.Get();
    JSContext* cx = raw ? GetJSCX() : nullptr;
    if (!cx) return;
    // Rooted because the handler can trigger a garbage collection that moves the object.
    JS::RootedObject obj(cx, raw);
    zqx3DCallHandler(cx, obj, name, JS::HandleValueArray::empty());
}

int ZQX3DGameUnit::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return -1;
    zqxApplyCSS(cx, desc);
    zqxGetInt32Property(cx, desc, ZQXString("unit_id"), iUnitID);
    ZQXString name;
    if (zqxGetStringProperty(cx, desc, ZQXString("name"), name) == 0 && name.Len()) sName = name;
    zqxGetFixedProperty(cx, desc, ZQXString("mess"), iMess);
    zqxGetFixedProperty(cx, desc, ZQXString("size"), iSize);
    zqxGetFixedProperty(cx, desc, ZQXString("height"), iHeight);
    zqxGetFixedProperty(cx, desc, ZQXString("render"), iRender);
    zqxGetInt32Property(cx, desc, ZQXString("side"), iSide);
    zqxGetInt32Property(cx, desc, ZQXString("group"), iGroup);
    zqxGameVectorProperty(cx, desc, "center_pos", iCntOffset);
    zqxGetInt32Property(cx, desc, ZQXString("wait"), iWait);
    // The values taken above are removed from the description, while "height" and "center_pos"
    // stay on it.
    for (const char* key : {"unit_id", "name", "mess", "size", "render", "side", "group", "wait"})
        if (!JS_DeleteProperty(cx, desc, key)) zqxJSReportPending(cx);
    return 0;
}

int ZQX3DGameUnit::SignAsDead() {
    iState = 4;
    iDead = 1;
    CallBack("onDead");
    return 0;
}

int ZQX3DGameUnit::AboutFree() {
    // The unit map drops a dead unit with AboutFree and the unit's own Free
    // runs it again: the script hears it once.
    if (iAboutFreed) return 0;
    iAboutFreed = 1;
    CallBack("onAboutFree");
    return 0;
}

JSObject* ZQX3DGameUnit::GetJSObject(int create) {
    if (JSObject* obj = iJSObj.Get()) return obj;
    // Once Free has begun no new object is made, so none can outlast its Reset.
    if (!create || iFreed) return nullptr;
    JSContext* cx = GetJSCX();
    if (!cx) return nullptr;
    JSObject* obj = CreateJSObject(cx);
    if (obj) iJSObj.Set(cx, obj);
    return obj;
}

void ZQX3DGameUnit::GridAddNext(ZQX3DGameUnit* u) {
    // u must be in no grid chain, as both its links are overwritten.
    u->lpGridPrev = this;
    u->lpGridNext = lpGridNext;
    if (lpGridNext) lpGridNext->lpGridPrev = u;
    lpGridNext = u;
}

void ZQX3DGameUnit::GridRemove() {
    if (lpGridPrev) lpGridPrev->lpGridNext = lpGridNext;
    if (lpGridNext) lpGridNext->lpGridPrev = lpGridPrev;
    // Cleared links make a second call do nothing. A caller that holds the chain's head must move
    // it first, since the next link is lost here.
    lpGridPrev = lpGridNext = nullptr;
}

void ZQX3DGameUnit::LnrAddNext(ZQX3DGameUnit* u) {
    u->lpLnrPrev = this;
    u->lpLnrNext = lpLnrNext;
    if (lpLnrNext) lpLnrNext->lpLnrPrev = u;
    lpLnrNext = u;
}

void ZQX3DGameUnit::LnrRemove() {
    if (lpLnrPrev) lpLnrPrev->lpLnrNext = lpLnrNext;
    if (lpLnrNext) lpLnrNext->lpLnrPrev = lpLnrPrev;
    lpLnrPrev = lpLnrNext = nullptr;
}
