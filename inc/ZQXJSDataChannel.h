#pragma once
#include <jsapi.h>

#include "ZQXDataChannel.h"
#include "ZQXJSBinding.h"

class ZQXEngine;

// The script class "ZQXDataChannel": a data channel for scripts, made only
// by the system object's "createDataChannel" (NewObject). Its script object
// owns the native, which owns one channel and is its first observer; scripts
// pack type-2 messages and hear type-2 messages and connection events
// through two functions they set.
//
// Other native users (the remote-call client, the game world) take the
// channel with GetChannel, hold their own reference on it and register
// their own observers: the script object may be collected while they still
// use the channel.
//
// Reserved slots of the script object: the native, then the callback, its
// `this`, the event handler and its `this` (so the collector traces them
// with the object). The object is not rooted: scripts keep it alive.
class ZQXJSDataChannel final : public ZQXDataChannelObserver {
public:
    enum { kCallbackSlot = 1, kCallbackThisSlot, kHandlerSlot, kHandlerThisSlot, kSlots };
    static const JSClass kClass;
    // Registers the class (its methods on the prototype) in this runtime;
    // the prototype, or null (reported).
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

    // A new script object with its native and a new, unconnected channel of
    // the current global's engine; null (reported) on failure.
    static JSObject* NewObject(JSContext* cx);
    ZQXDataChannel* GetChannel() const { return lpChannel; }

    // Observer: a connection event calls the event handler with the code; a
    // type-2 message calls the callback, which reads the message through
    // "readInt", "readFixed" and "readStr". Never consumes a packet.
    int Event(int code) override;
    int ReceiveData(ZQXDataBuf& packet) override;

    ZQXEngine* lpEngine;
    ZQXDataBuf iMessage;               // the script message being packed, without its type
    // The message passed what one packet carries or the memory limit: it
    // takes nothing more, and "send" sends nothing and starts a new one.
    bool bRefused = false;
    ZQXDataBuf* lpCurPacket = nullptr; // the packet the callback is reading, else null
    ZQXDataChannel* lpChannel;         // one reference
    JSObject* lpJSObject = nullptr;    // the owning script object, kept current when it moves

    explicit ZQXJSDataChannel(ZQXEngine* engine);
    // Leaves the channel's observers and drops the reference on it.
    ~ZQXJSDataChannel();
    ZQXJSDataChannel(const ZQXJSDataChannel&) = delete;
    ZQXJSDataChannel& operator=(const ZQXJSDataChannel&) = delete;

private:
    int CallSlot(int fnSlot, int thisSlot, const JS::Value& arg);
};

// Read with zqxJSNativeArg / zqxJSNativeOf; null for any other object, so a
// foreign object's private data is never taken for a channel. No hold: the
// script object owns the native and is rooted as `this` (or an argument)
// for the whole call, and the native keeps its channel until it is
// finalized, so an event handler run inside "connect" or "close" cannot
// free either.
ZQXJS_TRAITS(ZQXJSDataChannel,
             ZQXJSSlotTraits<ZQXJSDataChannel, ZQXJSDataChannel::kClass,
                             ZQXJS_NO_HOLD(ZQXJSDataChannel, "owned by its script object, which the call keeps alive")>);
