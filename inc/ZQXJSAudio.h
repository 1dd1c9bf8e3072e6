#pragma once
#include <jsapi.h>

#include "ZQXGenAudioDevice.h"
#include "ZQXJSBinding.h"
#include "ZQXResStub.h"

class ZQXEngine;
class ZQXGenEngine;
class ZQXString;

// The script side of sound: the object "audio" (the engine's device), the
// class "ZQXAudioItem" (a sound file loaded once and played many times) and
// the "audioitem" objects that stand for started plays.

// The callback table of a device whose plays are started from script. The
// functions live in the current runtime, as elements of an object kept on
// the engine's hidden root, so they are rooted while a play may report to
// them and go with the runtime when it is replaced (a handle of an earlier
// runtime then finds nothing). Handles keep counting across runtimes.
class ZQXJSAudioCallbacks : public ZQXAudioCallbacks {
public:
    explicit ZQXJSAudioCallbacks(ZQXEngine* engine) : lpEngine(engine) {}

    // Keeps v (any value) and returns its handle; 0 when it cannot be kept.
    int Add(JSContext* cx, JS::HandleValue v);
    void Call(int handle, int code) override;
    void Drop(int handle) override;

private:
    JSObject* Table(JSContext* cx, bool create);

    ZQXEngine* lpEngine;
    int iNext = 1;
};

// The object "audio": its functions, and the script forms of the device's
// plays, which read an options object and answer with an "audioitem" object.
class ZQXJSAudioDevice {
public:
    // Defines "audio" for device (when it is a mixing device; otherwise
    // "audio" does nothing) and the class "audioitem", and gives the device
    // the callback table of script plays. 0, or -1 (reported) on failure.
    static int InitClass(JSContext* cx, JS::HandleObject global, ZQXAudioDevice* device);
    // Registers "audio" (without a device) and "audioitem": the prototype
    // of "audio", or null (reported).
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The same for the engine's own device: the script host's class hook.
    static int InitForEngine(JSContext* cx, JS::HandleObject global, ZQXGenEngine* engine);

    // A play of the sound file at url: *rval becomes its "audioitem" object;
    // 0, or -1 (rval untouched) when the device refuses.
    static int PlayFile(JSContext* cx, ZQXGenAudioDevice* device, const ZQXString& url,
                        JS::HandleValue options, JS::MutableHandleValue rval);
    // The loaded sound of a "ZQXAudioItem" value, null for anything else.
    // Read once a call's other arguments are converted: their script may
    // load another sound into the item (releasing the one it had), and may
    // collect and move the item's object.
    static ZQXAudioItem* LoadedItem(const JS::Value& item);
    // A play of the loaded sound of item (a "ZQXAudioItem"), read after
    // the options: the channel index with *rval its "audioitem" object, or
    // -1 with *rval null (no sound, group outside 0..7) or untouched (no
    // channel).
    static int PlayItemEx(JSContext* cx, ZQXGenAudioDevice* device, JS::HandleValue item,
                          JS::HandleValue options, JS::MutableHandleValue rval);

    // The play record of the script forms: defaults, then the options.
    static void ReadOptions(JSContext* cx, ZQXGenAudioDevice* device, JS::HandleValue options,
                            ZQXAUDIOPLAYINFO& info);
};

// The native of a "ZQXAudioItem" script object, which owns it: made by the
// class's constructor (or CreateJSObject) and destroyed by its finaliser.
class ZQXJSAudioItem : public ZQXResListener {
public:
    ZQXEngine* lpEngine = nullptr;  // known from the first load on
    ZQXResStub* lpStub = nullptr;   // the load in progress: one reference and one lock
    ZQXAudioItem* lpItem = nullptr; // the loaded sound: one reference
    // The script object, held weakly (it owns this native); the collector
    // updates it when it moves the object.
    JS::Heap<JSObject*> iJSObj;

    ZQXJSAudioItem();
    ZQXJSAudioItem(const ZQXJSAudioItem&) = delete;
    ZQXJSAudioItem& operator=(const ZQXJSAudioItem&) = delete;
    // Releases the item and withdraws a load still in progress. Runs in the
    // collector's finaliser: no script is called.
    virtual ~ZQXJSAudioItem();

    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;
    // The script object, made when create is non-zero and there is none.
    virtual JSObject* GetJSObject(int create);
    // The script object of the registered class, which then owns this
    // native; the existing one when there is one already.
    virtual JSObject* CreateJSObject(JSContext* cx);

    // Starts loading url through the engine's resource library, dropping
    // the sound and any load before it.
    int Load(JSContext* cx, const ZQXString& url);

    // Registers "ZQXAudioItem" with its constructor in this runtime: the
    // prototype, or null (reported).
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static const JSClass kClass;

private:
    void CallHandler(const char* name);
    void DropLoad();

    // Every native, for the collector's weak-pointer pass.
    JSContext* lpCX = nullptr; // the runtime of iJSObj
    ZQXJSAudioItem* lpPrev = nullptr;
    ZQXJSAudioItem* lpNext = nullptr;
    static ZQXJSAudioItem* lpFirst;
    static void UpdateWeak(JSTracer* trc, void* cx);
};

// Owned by its script object, which a call's arguments keep alive.
ZQXJS_TRAITS(
    ZQXJSAudioItem,
    ZQXJSSlotTraits<ZQXJSAudioItem, ZQXJSAudioItem::kClass,
                    ZQXJS_NO_HOLD(ZQXJSAudioItem, "owned by its script object, which the call keeps alive")>);
