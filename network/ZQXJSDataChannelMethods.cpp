#include <js/Object.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSDataChannel.h"

namespace {

ZQXJSDataChannel* Native(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQXJSDataChannel>(cx, args, ZQXJSDataChannel::kClass);
}

bool Connect(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args)) {
        ZQXString address;
        zqxJSVAL2String(cx, args.get(0), address);
        args.rval().setInt32(n->lpChannel->Connect(address));
    }
    return true;
}

bool Close(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args)) args.rval().setInt32(n->lpChannel->Close());
    return true;
}

// Stores a function and its `this` in the object's slots (traced with it)
// and, as before, as hidden properties. A call without a function clears
// the function; the hidden properties keep their old values.
void SetFunction(JSContext* cx, const JS::CallArgs& args, int fnSlot, int thisSlot, const char* fnName,
                 const char* thisName) {
    JS::RootedObject self(cx, &args.thisv().toObject());
    JS::SetReservedSlot(self, fnSlot, JS::UndefinedValue());
    JS::SetReservedSlot(self, thisSlot, JS::UndefinedValue());
    JS::HandleValue fn = args.get(0);
    if (fn.isObject() && JS::IsCallable(&fn.toObject())) {
        JS::SetReservedSlot(self, fnSlot, fn);
        if (!JS_DefineProperty(cx, self, fnName, fn, 0)) zqxJSReportPending(cx);
    }
    JS::HandleValue thisv = args.get(1);
    if (thisv.isObject()) {
        JS::SetReservedSlot(self, thisSlot, thisv);
        if (!JS_DefineProperty(cx, self, thisName, thisv, 0)) zqxJSReportPending(cx);
    }
}

bool SetCallback(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (Native(cx, args))
        SetFunction(cx, args, ZQXJSDataChannel::kCallbackSlot, ZQXJSDataChannel::kCallbackThisSlot,
                    "__callBack", "__callBackThis");
    return true;
}

bool SetEventHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (Native(cx, args))
        SetFunction(cx, args, ZQXJSDataChannel::kHandlerSlot, ZQXJSDataChannel::kHandlerThisSlot,
                    "__evnetHandler", "__evnetHandlerThis");
    return true;
}

// A value that does not convert (NaN, out of range, a throwing conversion)
// packs 0, so the message keeps the shape its reader expects.
bool PackInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args)) {
        int v = 0;
        if (zqxJSToInt32(cx, args.get(0), v) != 0) v = 0;
        n->iMessage.PackInt(v);
    }
    return true;
}

bool PackFixed(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args)) {
        int v = 0;
        if (zqxJSToFixed(cx, args.get(0), v) != 0) v = 0;
        n->iMessage.PackInt(v);
    }
    return true;
}

bool PackStr(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args)) {
        ZQXString text;
        zqxJSVAL2String(cx, args.get(0), text);
        n->iMessage.PackStr(text);
    }
    return true;
}

bool Send(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args)) {
        n->lpChannel->PackInt(2);
        n->lpChannel->PackData(n->iMessage.lpBuf, n->iMessage.iBufSize);
        n->lpChannel->Send();
        n->iMessage.Reset();
    }
    return true;
}

bool ReadInt(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args))
        args.rval().setInt32(n->lpCurPacket ? n->lpCurPacket->ReadInt() : 0);
    return true;
}

bool ReadFixed(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args)) {
        int v = n->lpCurPacket ? n->lpCurPacket->ReadInt() : 0;
        // 16.16 back to a number in single precision, as it was packed.
        float f = static_cast<float>(v) * (1.0f / 65536.0f);
        args.rval().setNumber(static_cast<double>(f));
    }
    return true;
}

bool ReadStr(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXJSDataChannel* n = Native(cx, args)) {
        ZQXString text;
        if (n->lpCurPacket) n->lpCurPacket->ReadStr(text); // a count past the packet's end gives ""
        if (JSString* s = zqxJSNewString(cx, text)) args.rval().setString(s);
    }
    return true;
}

const JSFunctionSpec kMethods[] = {
    JS_FN("connect", Connect, 0, 0),         JS_FN("close", Close, 0, 0),
    JS_FN("setCallback", SetCallback, 0, 0), JS_FN("setEventHandler", SetEventHandler, 0, 0),
    JS_FN("packInt", PackInt, 0, 0),         JS_FN("packFixed", PackFixed, 0, 0),
    JS_FN("packStr", PackStr, 0, 0),         JS_FN("send", Send, 0, 0),
    JS_FN("readInt", ReadInt, 0, 0),         JS_FN("readFixed", ReadFixed, 0, 0),
    JS_FN("readStr", ReadStr, 0, 0),         JS_FS_END};

} // namespace

JSObject* ZQXJSDataChannel::NewObject(JSContext* cx) {
    JS::RootedObject obj(cx, JS_NewObject(cx, &kClass));
    if (!obj || !JS_DefineFunctions(cx, obj, kMethods)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    ZQXJSDataChannel* native = new ZQXJSDataChannel(zqxJSEngine(cx));
    zqxJSSetNative(obj, native);
    native->lpJSObject = obj;
    return obj;
}
