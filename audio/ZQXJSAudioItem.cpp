#include "ZQXEngine.h"
#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"

ZQXJSAudioItem* ZQXJSAudioItem::lpFirst = nullptr;

ZQXJSAudioItem::ZQXJSAudioItem() {
    lpNext = lpFirst;
    if (lpFirst) lpFirst->lpPrev = this;
    lpFirst = this;
}

ZQXJSAudioItem::~ZQXJSAudioItem() {
    if (lpItem) lpItem->Release();
    lpItem = nullptr;
    DropLoad();
    (lpPrev ? lpPrev->lpNext : lpFirst) = lpNext;
    if (lpNext) lpNext->lpPrev = lpPrev;
}

// Withdraws the load in progress. Once the engine has freed its library
// (the runtime outlives it) the stub is only let go.
void ZQXJSAudioItem::DropLoad() {
    if (!lpStub) return;
    ZQXResStub* stub = lpStub;
    lpStub = nullptr;
    if (ZQXResLib* lib = lpEngine ? lpEngine->GetResLib() : nullptr) {
        stub->Cancel(this, 0);
        lib->UnlockRes(stub);
    }
    stub->Release();
}

int ZQXJSAudioItem::Load(JSContext* cx, const ZQXString& url) {
    if (lpItem) lpItem->Release();
    lpItem = nullptr;
    DropLoad();
    lpEngine = zqxJSEngine(cx);
    ZQXResLib* lib = lpEngine ? lpEngine->GetResLib() : nullptr;
    ZQXResStub* stub = lib ? lib->LoadRes(url, this, 4, 0, 0, 0) : nullptr;
    if (!stub) return -1;
    lpStub = zqxProtect(stub).Detach();
    lib->LockRes(stub);
    return 0;
}

int ZQXJSAudioItem::OnResLoad(ZQXResStub* stub, unsigned long param) {
    if (!stub || stub != lpStub) return 0;
    // Only a sound item is of use: anything else the file decoded to fails.
    auto* item = stub->lpRes ? dynamic_cast<ZQXAudioItem*>(stub->lpRes) : nullptr;
    if (!item) return OnResError(stub, param);
    zqxRefAssign(lpItem, item);
    lpStub = nullptr;
    if (ZQXResLib* lib = lpEngine ? lpEngine->GetResLib() : nullptr) lib->UnlockRes(stub);
    stub->Release();
    CallHandler("onLoad");
    return 0;
}

int ZQXJSAudioItem::OnResError(ZQXResStub* stub, unsigned long) {
    if (!stub || stub != lpStub) return 0;
    lpStub = nullptr;
    if (ZQXResLib* lib = lpEngine ? lpEngine->GetResLib() : nullptr) lib->UnlockRes(stub);
    stub->Release();
    if (lpItem) lpItem->Release();
    lpItem = nullptr;
    CallHandler("onLoadError");
    return 0;
}

void ZQXJSAudioItem::CallHandler(const char* name) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (!cx || cx != lpCX || !iJSObj) return;
    JS::RootedObject obj(cx, iJSObj);
    JS::RootedValue f(cx);
    if (!JS_GetProperty(cx, obj, name, &f)) {
        zqxJSReportPending(cx);
        return;
    }
    if (!f.isObject() || !JS::IsCallable(&f.toObject())) return;
    JS::RootedValue ignored(cx);
    zqxJSCall(cx, obj, f, JS::HandleValueArray::empty(), &ignored);
}

JSObject* ZQXJSAudioItem::GetJSObject(int create) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (iJSObj && cx == lpCX) return iJSObj;
    return create && cx ? CreateJSObject(cx) : nullptr;
}

JSObject* ZQXJSAudioItem::CreateJSObject(JSContext* cx) {
    if (iJSObj && cx == lpCX) return iJSObj;
    if (iJSObj) return nullptr; // owned by an object of another runtime
    // The class's own prototype (kept when the class was registered), not
    // whatever the global name "ZQXAudioItem" holds now.
    JSObject* obj = zqxJSNewObject(cx, kClass, this);
    if (!obj) return nullptr;
    lpCX = cx;
    iJSObj = obj;
    if (!lpEngine) lpEngine = zqxJSEngine(cx);
    return obj;
}
