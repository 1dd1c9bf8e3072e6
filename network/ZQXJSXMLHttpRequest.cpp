/*
 * Gives page script its XMLHttpRequest class by forwarding each method to the native request that
 * the script object owns. Arguments are converted on the way in, and an exception left by a
 * conversion is reported after the native call returns, so it does not keep that call from being
 * made. InitClass registers the constructor and the method table, while the response text reader
 * is handed out separately as a bare JSNative.
 */
#include <js/Class.h>
#include <js/Conversions.h>
#include <js/Object.h>

#include "ZQXCallDoor.h"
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
    // Checked first, so a refused URL leaves the native request as it was and the other arguments
    // are never converted.
    if (zqxJSArgURLTooLong(cx, args, 1, "XMLHttpRequest.open")) return;
    const int async = zqxJSArgIntOr(cx, args, 2, 0);
    const double flags = zqxJSArgNumber(cx, args, 3, 0, "0 used");
    // ToUint32 wraps modulo 2^32 instead of clamping: flags of -1 become 4294967295, and
    // 4294967297 becomes 1.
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

ZQXJS_METHOD(ZQXXMLHttpRequest, responseText) {
    self->ReadResponseText(cx, args);
}

constexpr char kOpen[] = "XMLHttpRequest.open";

const JSFunctionSpec kXMLHttpRequestMethods[] = {
    ZQXJS_FN_DOOR("open", kOpen, open, 0),
    ZQXJS_FN("setRequestHeader", xmlHttpRequestSetRequestHeader),
    ZQXJS_FN("send", send),
    ZQXJS_FN("abort", abort),
    ZQXJS_FN("getAllResponseHeaders", getAllResponseHeaders),
    ZQXJS_FN("getResponseHeader", getResponseHeader),
    JS_FS_END};

} // namespace

// Unlike the engine's other bindings, these objects own their native: an
// owning class (ZQXJSOwned.h).
const JSClass ZQXJSXMLHttpRequest::kClass = ZQXJS_OWNING_CLASS(
    "XMLHttpRequest",
    (kZQXJSOwnedOps<ZQXXMLHttpRequest, ZQXJSXMLHttpRequest::kClass, zqxjsowned::End<ZQXXMLHttpRequest>>));

// The unnamed namespace gives the function internal linkage, so other code reaches it through this
// pointer.
const JSNative ZQXJSXMLHttpRequest::kResponseText = responseText;

JSObject* ZQXJSXMLHttpRequest::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxjsowned::InitClass<ZQXXMLHttpRequest, kClass>(cx, global, kXMLHttpRequestMethods);
}

// Turns the prototype or null into 0 or -1. The engine argument goes unused because the
// constructor looks the engine up from the context at each new.
int ZQXJSXMLHttpRequest::InitClassHook(JSContext* cx, JS::HandleObject global, ZQXGenEngine*) {
    return InitClass(cx, global) ? 0 : -1;
}

ZQXJS_BOUND_CLASS_OF(ZQXJSXMLHttpRequest, ZQXXMLHttpRequest, ZQXJSXMLHttpRequest::kClass);
