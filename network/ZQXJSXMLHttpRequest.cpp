#include <js/Class.h>
#include <js/Conversions.h>
#include <js/Object.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSOwnedClass.h"
#include "ZQXRef.h"
#include "ZQXXMLHttpRequest.h"

// Each call holds its native: argument conversions run page script inside
// the call, and a native already being released (its count at 0) refuses
// the call instead of being revived.
ZQXJS_TRAITS(ZQXXMLHttpRequest,
             ZQXJSSlotTraits<ZQXXMLHttpRequest, ZQXJSXMLHttpRequest::kClass, ZQXRef<ZQXXMLHttpRequest>>);

namespace {

ZQXJS_METHOD(ZQXXMLHttpRequest, open) {
    int async = 0;
    double flags = 0;
    if (args.length() > 2) async = zqxJSToInt32Or(cx, args[2], 0);
    if (args.length() > 3 && zqxJSToNumber(cx, args[3], flags) != 0) flags = 0;
    self->Open(zqxJSArgText(cx, args, 0), zqxJSArgText(cx, args, 1), async, JS::ToUint32(flags));
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXXMLHttpRequest, xmlHttpRequestSetRequestHeader) {
    self->SetRequestHeader(zqxJSArgText(cx, args, 0), zqxJSArgText(cx, args, 1));
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXXMLHttpRequest, send) {
    self->Send(zqxJSArgText(cx, args, 0));
    zqxJSReportPending(cx);
}

ZQXJS_METHOD(ZQXXMLHttpRequest, abort) {
    self->Abort();
}

ZQXJS_METHOD(ZQXXMLHttpRequest, getAllResponseHeaders) {
    zqxJSPutText(cx, args, self->GetAllResponseHeaders());
}

ZQXJS_METHOD(ZQXXMLHttpRequest, getResponseHeader) {
    zqxJSPutText(cx, args, self->GetResponseHeader(zqxJSArgText(cx, args, 0)));
    zqxJSReportPending(cx);
}

const JSFunctionSpec kXMLHttpRequestMethods[] = {
    JS_FN("open", open, 0, 0),
    JS_FN("setRequestHeader", xmlHttpRequestSetRequestHeader, 0, 0),
    JS_FN("send", send, 0, 0),
    JS_FN("abort", abort, 0, 0),
    JS_FN("getAllResponseHeaders", getAllResponseHeaders, 0, 0),
    JS_FN("getResponseHeader", getResponseHeader, 0, 0),
    JS_FS_END};

} // namespace

// Unlike the engine's other bindings, these objects own their native: the
// class has a finalizer, run on the engine thread.
const JSClass ZQXJSXMLHttpRequest::kClass = {
    "XMLHttpRequest",
    ZQXJS_CLASS_FLAGS | JSCLASS_FOREGROUND_FINALIZE,
    &zqxjsowned::kOps<ZQXXMLHttpRequest, ZQXJSXMLHttpRequest::kClass>,
    nullptr,
    nullptr,
    nullptr};

JSObject* ZQXJSXMLHttpRequest::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxjsowned::InitClass<ZQXXMLHttpRequest, kClass>(cx, global, kXMLHttpRequestMethods);
}

int ZQXJSXMLHttpRequest::InitClassHook(JSContext* cx, JS::HandleObject global, ZQXGenEngine*) {
    return InitClass(cx, global) ? 0 : -1;
}

ZQXJS_BOUND_CLASS_OF(ZQXJSXMLHttpRequest, ZQXXMLHttpRequest, ZQXJSXMLHttpRequest::kClass);
