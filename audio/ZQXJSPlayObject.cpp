#include "ZQXJSPlayObject.h"

#include "ZQXEngine.h"
#include "ZQXJSBinding.h"
#include "ZQXResLib.h"
#include "ZQXResStub.h"

namespace {

// The object holds a reference on its stub for as long as it lives, so
// "lock" and "unlock" never reach a stub the library has dropped. The
// collector gives it back; nothing else may happen there.
void PlayObjectFinalize(JS::GCContext*, JSObject* obj);

const JSClassOps kPlayObjectOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, PlayObjectFinalize,
                                   nullptr, nullptr, nullptr};

} // namespace

const JSClass kPlayClass = {"audioitem",     JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE,
                            &kPlayObjectOps, nullptr,
                            nullptr,         nullptr};
ZQXJS_TRAITS(ZQXResStub, ZQXJSSlotTraits<ZQXResStub, kPlayClass>);

namespace {

void PlayObjectFinalize(JS::GCContext*, JSObject* obj) {
    if (auto* stub = zqxJSNative<ZQXResStub>(obj, kPlayClass)) stub->Release();
}

ZQXResLib* Library(JSContext* cx) {
    ZQXEngine* engine = zqxJSEngine(cx);
    return engine ? engine->GetResLib() : nullptr;
}

// Each call locks (or unlocks) the stub once in the library; calls need not
// pair up.
ZQXJS_METHOD(ZQXResStub, Lock) {
    if (ZQXResLib* lib = Library(cx)) lib->LockRes(self);
}

ZQXJS_METHOD(ZQXResStub, Unlock) {
    if (ZQXResLib* lib = Library(cx)) lib->UnlockRes(self);
}

const JSFunctionSpec kPlayObjectFS[] = {JS_FN("lock", Lock, 0, 0), JS_FN("unlock", Unlock, 0, 0), JS_FS_END};

const unsigned kConstAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

} // namespace

JSObject* ZQXJSPlayObject::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kPlayClass, nullptr, kPlayObjectFS);
}

JSObject* ZQXJSPlayObject::Create(JSContext* cx, int channel, int id, ZQXResStub* stub) {
    JS::RootedObject obj(cx, zqxJSNewObject(cx, kPlayClass, nullptr));
    if (!obj) return nullptr;
    if (!JS_DefineProperty(cx, obj, "channel", channel, kConstAttrs) ||
        !JS_DefineProperty(cx, obj, "id", id, kConstAttrs)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    if (stub) {
        stub->iRefCount++;
        zqxJSSetNative(obj, stub);
    }
    return obj;
}

ZQXJS_BOUND_CLASS_OF(ZQXJSPlayObject, ZQXResStub, kPlayClass);
