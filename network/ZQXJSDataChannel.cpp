#include "ZQXJSDataChannel.h"

#include <js/Object.h>

#include "ZQXEngine.h"
#include "ZQXJSBinding.h"
#include "ZQXJSOwned.h"

namespace {

// The object is going; deleting the native after this unhooks and releases
// the channel.
void ForgetObject(ZQXJSDataChannel* native) {
    native->lpJSObject = nullptr;
}

// A compacting collection moved the object: the native follows it.
void FollowObject(ZQXJSDataChannel* native, JSObject* obj) {
    native->lpJSObject = obj;
}

const js::ClassExtension kExt = {ZQXJSOwnedHooks<ZQXJSDataChannel, ZQXJSDataChannel::kClass>::Moved<FollowObject>};

} // namespace

// An owning class (ZQXJSOwned.h).
const JSClass ZQXJSDataChannel::kClass = ZQXJS_OWNING_CLASS_EXT(
    "ZQXDataChannel", kSlots, (kZQXJSOwnedOps<ZQXJSDataChannel, ZQXJSDataChannel::kClass, ForgetObject>), kExt);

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
