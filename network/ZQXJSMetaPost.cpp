#include <js/Class.h>
#include <js/Object.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXMetaPost.h"
#include "ZQXRef.h"

// Each call holds its native: a post that fails at once answers its
// callback inside the call, and that script may cancel and drop the post.
ZQXJS_TRAITS(ZQXMetaPost, ZQXJSSlotTraits<ZQXMetaPost, ZQXJSMetaPost::kClass, ZQXRef<ZQXMetaPost>>);

namespace {

// Argument i as text; a missing one converts as undefined.
ZQXString Text(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    ZQXString out;
    zqxJSVAL2String(cx, args.get(i), out);
    return out;
}

void Finalize(JS::GCContext*, JSObject* obj) {
    auto* native = zqxJSNative<ZQXMetaPost>(obj, ZQXJSMetaPost::kClass);
    if (!native) return;
    native->iJSObj = nullptr; // no callback may reach the dying object
    zqxJSSetNative(obj, nullptr);
    native->Free(); // the request in flight goes with it
    native->Release();
}

bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    JS::RootedObject obj(cx, JS_NewObjectForConstructor(cx, &ZQXJSMetaPost::kClass, args));
    if (!obj) return false;
    if (ZQXEngine* engine = zqxJSEngine(cx))
        if (ZQXMetaPost* native = ZQXMetaPost::Create(engine, cx, obj)) zqxJSSetNative(obj, native);
    args.rval().setObject(*obj);
    return true;
}

ZQXJS_METHOD(ZQXMetaPost, setRequestHeader) {
    self->SetRequestHeader(Text(cx, args, 0), Text(cx, args, 1));
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXMetaPost, setParameter) {
    self->SetParameter(Text(cx, args, 0), Text(cx, args, 1));
    zqxJSReportPending(cx);
}

// The file is an object whose "value" is the path (a file input's form);
// anything else gives an empty path.
ZQXJS_METHOD(ZQXMetaPost, setFile) {
    if (args.length() < 2) return;
    ZQXString path;
    if (JSObject* obj = zqxJSArgObject(args, 1)) {
        JS::RootedObject file(cx, obj);
        JS::RootedValue value(cx);
        if (JS_GetProperty(cx, file, "value", &value)) zqxJSVAL2String(cx, value, path);
    }
    self->SetFile(Text(cx, args, 0), path);
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXMetaPost, post) {
    const ZQXString url = Text(cx, args, 0);
    JS::RootedValue callback(cx, args.length() > 1 ? args[1] : JS::NullValue());
    JS::RootedObject thisObj(cx, zqxJSArgObject(args, 2));
    self->Post(url, callback, thisObj);
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXMetaPost, cancel) { self->Cancel(); }

const JSFunctionSpec kMethods[] = {JS_FN("setRequestHeader", setRequestHeader, 0, 0),
                                   JS_FN("setParameter", setParameter, 0, 0), JS_FN("setFile", setFile, 0, 0),
                                   JS_FN("post", post, 0, 0), JS_FN("cancel", cancel, 0, 0), JS_FS_END};

const JSClassOps kOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, Finalize, nullptr, nullptr, nullptr};

} // namespace

// Like XMLHttpRequest, these objects own their native: the class has a
// finalizer, run on the engine thread.
const JSClass ZQXJSMetaPost::kClass = {"MetaPost", ZQXJS_CLASS_FLAGS | JSCLASS_FOREGROUND_FINALIZE, &kOps,
                                       nullptr,    nullptr,                                           nullptr};

JSObject* ZQXJSMetaPost::InitClass(JSContext* cx, JS::HandleObject global) {
    JSObject* proto =
        JS_InitClass(cx, global, nullptr, &kClass, Construct, 0, nullptr, kMethods, nullptr, nullptr);
    if (!proto) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    // Registered once per runtime, however often the class is.
    JS_RemoveWeakPointerZonesCallback(cx, &ZQXMetaPost::SweepWeakPointers);
    JS_AddWeakPointerZonesCallback(cx, &ZQXMetaPost::SweepWeakPointers, cx);
    return proto;
}

int ZQXJSMetaPost::InitClassHook(JSContext* cx, JS::HandleObject global, ZQXGenEngine*) {
    return InitClass(cx, global) ? 0 : -1;
}

[[maybe_unused]] static const int zqxJSBoundMetaPost =
    zqxJSAddBoundClass(&ZQXJSMetaPost::kClass, &ZQXJSMetaPost::InitClass, ZQXJSTraits<ZQXMetaPost>::kFreed);
