#include <js/Object.h>

#include <algorithm>
#include <string>

#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSDataChannel.h"
#include "ZQXMemBudget.h"
#include "ZQXNestingRuns.h"
#include "ZQXPageMem.h"
#include "ZQXScriptPlace.h"
#include "ZQXTextKit.h"

namespace {

// A message is the page's to size, a packing call at a time: it is held to
// what one packet carries (its type's 4 bytes beside it), and its block
// grows from 1 MiB on only while the memory limit holds it. Past either the
// message is refused, with one line for a run of calls from one place, and
// the page is stopped as a script past its limit is when memory refused it.
// True when more bytes may be packed.
bool MessageRoom(ZQXJSDataChannel* self, int64_t more, const char* call) {
    if (self->bRefused) return false;
    ZQXDataBuf& m = self->iMessage;
    const int64_t need = int64_t(m.iBufSize) + more;
    if (need <= m.iBufMax) return true;
    const int64_t most = ZQXDATACHANNEL_MAX_PACKET - 4;
    const int64_t cap = std::min(std::max(need, 2 * int64_t(m.iBufMax)), most);
    bool had = need <= most;
    if (had && cap < ZQXPageMem::kLookedBytes)
        m.Reserve(int(cap));
    else if (had)
        had = m.TryReserve(int(cap));
    if (had) return true;
    self->bRefused = true;
    m.Reset();
    const std::string place = ZQXScriptPlace::Suffix("");
    if (!ZQXNesting::FirstOfRun("channel message", place)) return false;
    if (need > most)
        ZQX_DPF(ZQXMemBudget::kLogChannel,
                "ZQXDataChannel.%s: a message of %lld bytes is refused: past the %lld bytes one packet carries; it is "
                "not sent%s",
                call, static_cast<long long>(need), static_cast<long long>(most), place.c_str());
    else
        ZQX_DPF(ZQXMemBudget::kLogChannel,
                "ZQXDataChannel.%s: a message of %lld bytes is not packed for want of memory: a block of %lld KiB "
                "does not fit the memory limit of %lld MiB; it is not sent%s",
                call, static_cast<long long>(need), static_cast<long long>(cap >> 10),
                static_cast<long long>(ZQXMemBudget::Limit() >> 20), place.c_str());
    return false;
}

// A missing address reads as "undefined", which names no host.
ZQXJS_METHOD(ZQXJSDataChannel, Connect) {
    args.rval().setInt32(self->lpChannel->Connect(zqxJSArgValueText(cx, args, 0)));
}

ZQXJS_METHOD(ZQXJSDataChannel, Close) { args.rval().setInt32(self->lpChannel->Close()); }

// Stores a function and its `this` in the object's slots (traced with it)
// and, as before, as hidden properties. A call without a function clears
// the function; the hidden properties keep their old values.
void SetFunction(JSContext* cx, const JS::CallArgs& args, int fnSlot, int thisSlot, const char* fnName,
                 const char* thisName) {
    JS::RootedObject self(cx, &args.thisv().toObject());
    JS::SetReservedSlot(self, fnSlot, JS::UndefinedValue());
    JS::SetReservedSlot(self, thisSlot, JS::UndefinedValue());
    JS::HandleValue fn = zqxJSArgValue(args, 0);
    if (fn.isObject() && JS::IsCallable(&fn.toObject())) {
        JS::SetReservedSlot(self, fnSlot, fn);
        if (!JS_DefineProperty(cx, self, fnName, fn, 0)) zqxJSReportPending(cx);
    }
    JS::HandleValue thisv = zqxJSArgValue(args, 1);
    if (thisv.isObject()) {
        JS::SetReservedSlot(self, thisSlot, thisv);
        if (!JS_DefineProperty(cx, self, thisName, thisv, 0)) zqxJSReportPending(cx);
    }
}

ZQXJS_METHOD(ZQXJSDataChannel, SetCallback) {
    SetFunction(cx, args, ZQXJSDataChannel::kCallbackSlot, ZQXJSDataChannel::kCallbackThisSlot, "__callBack",
                "__callBackThis");
}

ZQXJS_METHOD(ZQXJSDataChannel, SetEventHandler) {
    SetFunction(cx, args, ZQXJSDataChannel::kHandlerSlot, ZQXJSDataChannel::kHandlerThisSlot, "__evnetHandler",
                "__evnetHandlerThis");
}

// A value that does not convert (NaN, out of range, a throwing conversion)
// packs 0, so the message keeps the shape its reader expects.
ZQXJS_METHOD(ZQXJSDataChannel, PackInt) {
    const int value = zqxJSArgInt(cx, args, 0);
    if (MessageRoom(self, 4, "packInt")) self->iMessage.PackInt(value);
}

ZQXJS_METHOD(ZQXJSDataChannel, PackFixed) {
    const int value = zqxJSArgFixed(cx, args, 0);
    if (MessageRoom(self, 4, "packFixed")) self->iMessage.PackInt(value);
}

ZQXJS_METHOD(ZQXJSDataChannel, PackStr) {
    const ZQXString text = zqxJSArgValueText(cx, args, 0);
    if (MessageRoom(self, 4 + int64_t(ZQXTextKit::GetUnicode2UTF8Num(*text, text.Len())), "packStr"))
        self->iMessage.PackStr(text);
}

ZQXJS_METHOD(ZQXJSDataChannel, Send) {
    if (self->bRefused) {
        self->bRefused = false;
        return;
    }
    self->lpChannel->PackInt(2);
    self->lpChannel->PackData(self->iMessage.lpBuf, self->iMessage.iBufSize);
    self->lpChannel->Send();
    self->iMessage.Reset();
}

ZQXJS_METHOD(ZQXJSDataChannel, ReadInt) {
    args.rval().setInt32(self->lpCurPacket ? self->lpCurPacket->ReadInt() : 0);
}

// 16.16 back to a number in single precision, as it was packed.
ZQXJS_METHOD(ZQXJSDataChannel, ReadFixed) {
    args.rval().setNumber(zqxJSHudNumber(self->lpCurPacket ? self->lpCurPacket->ReadInt() : 0));
}

ZQXJS_METHOD(ZQXJSDataChannel, ReadStr) {
    ZQXString text;
    if (self->lpCurPacket) self->lpCurPacket->ReadStr(text); // a count past the packet's end gives ""
    if (JSString* s = zqxJSNewString(cx, text)) args.rval().setString(s);
}

const JSFunctionSpec kDataChannelMethodsMethods[] = {
    ZQXJS_FN("connect", Connect),         ZQXJS_FN("close", Close),
    ZQXJS_FN("setCallback", SetCallback), ZQXJS_FN("setEventHandler", SetEventHandler),
    ZQXJS_FN("packInt", PackInt),         ZQXJS_FN("packFixed", PackFixed),
    ZQXJS_FN("packStr", PackStr),         ZQXJS_FN("send", Send),
    ZQXJS_FN("readInt", ReadInt),         ZQXJS_FN("readFixed", ReadFixed),
    ZQXJS_FN("readStr", ReadStr),         JS_FS_END};

} // namespace

JSObject* ZQXJSDataChannel::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kClass, nullptr, kDataChannelMethodsMethods);
}

JSObject* ZQXJSDataChannel::NewObject(JSContext* cx) {
    auto* native = new ZQXJSDataChannel(zqxJSEngine(cx));
    JSObject* obj = zqxJSNewClassObject(cx, kClass, native, &InitClass);
    if (!obj) {
        delete native;
        return nullptr;
    }
    native->lpJSObject = obj;
    return obj;
}

ZQXJS_BOUND_CLASS(ZQXJSDataChannel, ZQXJSDataChannel::kClass);
