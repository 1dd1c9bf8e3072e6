#include <js/Class.h>
#include <js/Object.h>

#include "ZQXCallDoor.h"
#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSOwnedClass.h"
#include "ZQXMetaPost.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"

// Each call holds its native: argument conversions (and the file's "value"
// getter) run page script inside the call, and a native already being
// released refuses the call instead of being revived.
ZQXJS_TRAITS(ZQXMetaPost, ZQXJSSlotTraits<ZQXMetaPost, ZQXJSMetaPost::kClass, ZQXRef<ZQXMetaPost>>);

namespace {

ZQXJS_METHOD(ZQXMetaPost, setRequestHeader) {
    self->SetRequestHeader(zqxJSArgValueText(cx, args, 0), zqxJSArgValueText(cx, args, 1));
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXMetaPost, setParameter) {
    self->SetParameter(zqxJSArgValueText(cx, args, 0), zqxJSArgValueText(cx, args, 1));
    zqxJSReportPending(cx);
}

// The file is an object whose "value" is the path (a file input's form);
// anything else gives an empty path, logged: it names no file, so the part
// goes out empty.
ZQXJS_METHOD(ZQXMetaPost, setFile) {
    if (args.length() < 2) return;
    const ZQXString name = zqxJSArgValueText(cx, args, 0);
    ZQXString path;
    JS::RootedValue value(cx);
    if (JSObject* obj = zqxJSArgObject(args, 1)) {
        JS::RootedObject file(cx, obj);
        if (!JS_GetProperty(cx, file, "value", &value)) zqxJSReportPending(cx);
    }
    if (value.isNullOrUndefined()) {
        const std::string place = ZQXScriptPlace::Suffix("");
        ZQX_DPF(1, "MetaPost.setFile \"%S\": the file is no object with a \"value\" (its path): the part is sent empty%s",
                name, place.c_str());
    } else {
        zqxJSVAL2String(cx, value, path);
    }
    self->SetFile(name, path);
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXMetaPost, post) {
    if (zqxJSArgURLTooLong(cx, args, 0, "MetaPost.post")) return;
    const ZQXString url = zqxJSArgValueText(cx, args, 0);
    JS::RootedValue callback(cx, zqxJSArgValue(args, 1));
    JS::RootedObject thisObj(cx, zqxJSArgObject(args, 2));
    self->Post(url, callback, thisObj);
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXMetaPost, cancel) {
    self->Cancel();
}

constexpr char kSetFile[] = "MetaPost.setFile";
constexpr char kPost[] = "MetaPost.post";

const JSFunctionSpec kMetaPostMethods[] = {ZQXJS_FN("setRequestHeader", setRequestHeader),
                                           ZQXJS_FN("setParameter", setParameter),
                                           ZQXJS_FN_DOOR("setFile", kSetFile, setFile, 0),
                                           ZQXJS_FN_DOOR("post", kPost, post, 0),
                                           ZQXJS_FN("cancel", cancel),
                                           JS_FS_END};

} // namespace

// Like XMLHttpRequest, an owning class (ZQXJSOwned.h).
const JSClass ZQXJSMetaPost::kClass = ZQXJS_OWNING_CLASS(
    "MetaPost", (kZQXJSOwnedOps<ZQXMetaPost, ZQXJSMetaPost::kClass, zqxjsowned::End<ZQXMetaPost>>));

JSObject* ZQXJSMetaPost::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxjsowned::InitClass<ZQXMetaPost, kClass>(cx, global, kMetaPostMethods);
}

int ZQXJSMetaPost::InitClassHook(JSContext* cx, JS::HandleObject global, ZQXGenEngine*) {
    return InitClass(cx, global) ? 0 : -1;
}

ZQXJS_BOUND_CLASS_OF(ZQXJSMetaPost, ZQXMetaPost, ZQXJSMetaPost::kClass);
