#include "ZQXJSPlayObject.h"

#include "ZQXEngine.h"
#include "ZQXJSBinding.h"
#include "ZQXJSOwned.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"
#include "ZQXResStub.h"

// The object holds a reference on its stub for as long as it lives, so
// "lock" and "unlock" never reach a stub the library has dropped: an owning
// class, whose finalizer gives the reference back.
const JSClass kPlayClass = ZQXJS_OWNING_CLASS("audioitem", (kZQXJSOwnedOps<ZQXResStub, kPlayClass>));
ZQXJS_TRAITS(ZQXResStub, ZQXJSSlotTraits<ZQXResStub, kPlayClass, ZQXRef<ZQXResStub>>);

namespace {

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

const JSFunctionSpec kPlayObjectFS[] = {ZQXJS_FN("lock", Lock), ZQXJS_FN("unlock", Unlock), JS_FS_END};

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
    zqxJSOwn(obj, zqxProtect(stub));
    return obj;
}

ZQXJS_BOUND_CLASS_OF(ZQXJSPlayObject, ZQXResStub, kPlayClass);
