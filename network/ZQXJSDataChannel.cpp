#include "ZQXJSDataChannel.h"

#include <js/Object.h>

#include "ZQXEngine.h"
#include "ZQXJSBinding.h"

namespace {

void Finalize(JS::GCContext*, JSObject* obj) {
    ZQXJSDataChannel* native = ZQXJSDataChannel::FromObject(obj);
    if (!native) return;
    native->lpJSObject = nullptr;
    delete native; // unhooks and releases the channel
}

// A compacting collection moved the object: the native follows it.
size_t Moved(JSObject* obj, JSObject*) {
    if (ZQXJSDataChannel* native = ZQXJSDataChannel::FromObject(obj)) native->lpJSObject = obj;
    return 0;
}

const JSClassOps kOps = {nullptr, nullptr,  nullptr, nullptr, nullptr,
                         nullptr, Finalize, nullptr, nullptr, nullptr};
const js::ClassExtension kExt = {Moved};

} // namespace

const JSClass ZQXJSDataChannel::kClass = {
    "ZQXDataChannel", JSCLASS_HAS_RESERVED_SLOTS(kSlots) | JSCLASS_FOREGROUND_FINALIZE, &kOps, nullptr, &kExt,
    nullptr};

ZQXJSDataChannel::ZQXJSDataChannel(ZQXEngine* engine) : lpEngine(engine) {
    lpChannel = ZQXDataChannel::Create(engine);
    lpChannel->AddObserver(this);
}

ZQXJSDataChannel::~ZQXJSDataChannel() {
    lpChannel->RemoveObserver(this);
    lpChannel->Release(); // the last reference stops and joins the channel's threads
    lpChannel = nullptr;
    lpCurPacket = nullptr;
}

ZQXJSDataChannel* ZQXJSDataChannel::FromObject(JSObject* obj) {
    return zqxJSNative<ZQXJSDataChannel>(obj, kClass);
}

// Calls the function in fnSlot (when it is one) with `this` from thisSlot
// and one argument. The script object is rooted meanwhile, so a collection
// inside the call cannot finalize this native under its own feet.
int ZQXJSDataChannel::CallSlot(int fnSlot, int thisSlot, const JS::Value& arg) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (!cx || !lpJSObject) return -1;
    JS::RootedObject self(cx, lpJSObject);
    JS::RootedValue fn(cx, JS::GetReservedSlot(self, fnSlot));
    if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) return -1;
    JS::RootedValue thisv(cx, JS::GetReservedSlot(self, thisSlot));
    JS::RootedObject thisObj(cx, thisv.isObject() ? &thisv.toObject() : nullptr);
    JS::RootedValueArray<1> argv(cx);
    argv[0].set(arg);
    JS::RootedValue rval(cx);
    return zqxJSCall(cx, thisObj, fn, argv, &rval);
}

int ZQXJSDataChannel::Event(int code) {
    CallSlot(kHandlerSlot, kHandlerThisSlot, JS::Int32Value(code));
    return 0;
}

int ZQXJSDataChannel::ReceiveData(ZQXDataBuf& packet) {
    if (packet.ReadInt() != 2) return 0;
    ZQXDataBuf* outer = lpCurPacket; // a callback may run a nested frame
    lpCurPacket = &packet;
    CallSlot(kCallbackSlot, kCallbackThisSlot, JS::UndefinedValue());
    lpCurPacket = outer;
    return 0; // observers after this one see the packet too
}
