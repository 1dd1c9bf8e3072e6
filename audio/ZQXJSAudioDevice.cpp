/*
 * Gives scripts the "audio" object, whose functions read their arguments, call the
 * ZQXGenAudioDevice behind the object and turn the result into a script value. Commands on a
 * single play share two templates, which find the play through PlayOf. InitForEngine registers the
 * class and attaches the engine's device; it also sees that the device has the table through which
 * it calls script functions when plays end.
 */
#include "ZQXGenEngine.h"
#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSPlayObject.h"
#include "ZQXJSEnding.h"

// The functions of "audio". Without a device behind `this` each returns at
// once with no result; bad arguments give false, -1 or no result, never a
// script error.

const JSClass kAudioClass = ZQXJS_CLASS("audio");
ZQXJS_TRAITS(ZQXGenAudioDevice,
             ZQXJSSlotTraits<ZQXGenAudioDevice, kAudioClass,
                             ZQXJS_NO_HOLD(ZQXGenAudioDevice, "the engine's device, which outlives the script runtime")>);

namespace {

ZQXJS_METHOD(ZQXGenAudioDevice, StartDevice) {
    // SetStarted also records the choice in the app context, which UseAppContext later compares
    // with the device.
    self->SetStarted(1);
}

ZQXJS_METHOD(ZQXGenAudioDevice, StopDevice) {
    self->SetStarted(0);
}

ZQXJS_METHOD(ZQXGenAudioDevice, Play) {
    if (ZQXJSEnding::Refused("audio.play") || zqxJSArgURLTooLong(cx, args, 0, "audio.play"))
        return args.rval().setInt32(-1);
    // The play waits for the device, but a page that never starts it
    // hears nothing and would not know why.
    if (!self->IsStarted())
        zqxJSReportLine(cx, ZQXJSLine::kWarning,
                        ZQXString("audio.play: the sound device is not started (audio.startDevice()): nothing is "
                                  "heard until it is"));
    // A missing URL reads as "undefined".
    ZQXJSAudioDevice::PlayFile(cx, self, zqxJSArgValueText(cx, args, 0), zqxJSArgValue(args, 1), args.rval());
}

// Counts and groups here follow the device's own rule (zqxJSArgIntOr): a
// missing or non-number value gives the default, others clamp, nothing is
// logged. The item is read after the other arguments (LoadedItem).
ZQXJS_METHOD(ZQXGenAudioDevice, PlayItem) {
    if (ZQXJSEnding::Refused("audio.playItem")) return args.rval().setInt32(-1);
    // Without an object there is no result at all, while a play the device can't start gives -1.
    if (!zqxJSArgObject(args, 0)) return;
    const int volume = zqxJSArgIntOr(cx, args, 1, 256);
    args.rval().setInt32(self->PlayItem(ZQXJSAudioDevice::LoadedItem(zqxJSArgValue(args, 0)), volume));
}

ZQXJS_METHOD(ZQXGenAudioDevice, PlayItemEx) {
    if (ZQXJSEnding::Refused("audio.playItemEx")) return args.rval().setInt32(-1);
    if (!zqxJSArgObject(args, 0)) return;
    ZQXJSAudioDevice::PlayItemEx(cx, self, zqxJSArgValue(args, 0), zqxJSArgValue(args, 1), args.rval());
}

// The play an "audioitem" argument names: its integer "channel" and "id".
bool PlayOf(JSContext* cx, JS::HandleValue v, int& channel, int& id) {
    if (!v.isObject()) return false;
    JS::RootedObject obj(cx, &v.toObject());
    JS::RootedValue c(cx), i(cx);
    if (!JS_GetProperty(cx, obj, "channel", &c) || !JS_GetProperty(cx, obj, "id", &i)) {
        zqxJSReportPending(cx);
        return false;
    }
    // A missing number must fail rather than read as 0, since channel 0 and play id 0 are both
    // real.
    return zqxJSIsScriptInt(c, channel) && zqxJSIsScriptInt(i, id);
}

// One body serves pause, resume and stop. Op is a template argument because the function table
// needs a plain function pointer for each command, with no room for extra data. The script gets
// true only if the play could be read and the device returned 0.
template <int (ZQXGenAudioDevice::*Op)(int, int)> bool PlayCommand(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGenAudioDevice>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args,
                                                         ZQXGenAudioDevice* self) {
        int channel = 0, id = 0;
        args.rval().setBoolean(PlayOf(cx, zqxJSArgValue(args, 0), channel, id) &&
                               (self->*Op)(channel, id) == 0);
    });
}

template <int (ZQXGenAudioDevice::*Op)(int, int, int)>
bool PlayValueCommand(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGenAudioDevice>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args,
                                                         ZQXGenAudioDevice* self) {
        int channel = 0, id = 0, value = 0;
        // The checks run left to right: a bad value stops the command before the object's
        // properties are read, and the device is called only when all three numbers are in hand.
        args.rval().setBoolean(zqxJSArgScriptIntIf(cx, args, 1, value) &&
                               PlayOf(cx, zqxJSArgValue(args, 0), channel, id) &&
                               (self->*Op)(channel, id, value) == 0);
    });
}

ZQXJS_METHOD(ZQXGenAudioDevice, SetGroup) {
    // With no number given this chooses group 0; a group outside 0..7 gives -1 and changes
    // nothing.
    args.rval().setInt32(self->SetGroup(zqxJSArgIntOr(cx, args, 0, 0)));
}

ZQXJS_METHOD(ZQXGenAudioDevice, IsGroupEnable) {
    // A disabled group and one outside 0..7 both give 0.
    args.rval().setInt32(self->IsGroupEnable(zqxJSArgIntOr(cx, args, 0, 0)));
}

ZQXJS_METHOD(ZQXGenAudioDevice, SetGroupEnable) {
    // A missing second argument means on: setGroupEnable(3) enables group 3.
    args.rval().setInt32(
        self->SetGroupEnable(zqxJSArgIntOr(cx, args, 0, 0), zqxJSArgIntOr(cx, args, 1, 1)));
}

const JSFunctionSpec kFS[] = {
    ZQXJS_FN("startDevice", StartDevice),
    ZQXJS_FN("stopDevice", StopDevice),
    ZQXJS_FN("play", Play),
    ZQXJS_FN("playItem", PlayItem),
    ZQXJS_FN("playItemEx", PlayItemEx),
    ZQXJS_FN("pause", PlayCommand<&ZQXGenAudioDevice::Pause>),
    ZQXJS_FN("resume", PlayCommand<&ZQXGenAudioDevice::Resume>),
    ZQXJS_FN("stop", PlayCommand<&ZQXGenAudioDevice::Stop>),
    ZQXJS_FN("setVolume", PlayValueCommand<&ZQXGenAudioDevice::SetVolume>),
    ZQXJS_FN("setRate", PlayValueCommand<&ZQXGenAudioDevice::SetRate>),
    ZQXJS_GET("getGroup", ZQXGenAudioDevice, GetGroup),
    ZQXJS_FN("setGroup", SetGroup),
    ZQXJS_FN("isGroupEnable", IsGroupEnable),
    ZQXJS_FN("setGroupEnable", SetGroupEnable),
    JS_FS_END,
};

} // namespace

JSObject* ZQXJSAudioDevice::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject audio(cx, zqxJSInitClass(cx, global, kAudioClass, nullptr, kFS));
    // The play object's class is registered along with this one, and a failure of either gives
    // null.
    return audio && ZQXJSPlayObject::InitClass(cx, global) ? audio.get() : nullptr;
}

int ZQXJSAudioDevice::InitClass(JSContext* cx, JS::HandleObject global, ZQXAudioDevice* device) {
    // "audio" is the class's prototype itself, carrying the device.
    JS::RootedObject audio(cx, InitClass(cx, global));
    if (!audio) return -1;
    auto* dev = dynamic_cast<ZQXGenAudioDevice*>(device);
    // This is not a failure: "audio" stays defined with no device behind it.
    if (!dev) return 0;
    zqxJSSetNative(audio, dev);
    // Registering again must keep an existing script table, since the device may still hold
    // handles into it and SetCallbacks would delete it.
    if (!dynamic_cast<ZQXJSAudioCallbacks*>(dev->lpCallbacks))
        dev->SetCallbacks(new ZQXJSAudioCallbacks(zqxJSEngine(cx)));
    return 0;
}

int ZQXJSAudioDevice::InitForEngine(JSContext* cx, JS::HandleObject global, ZQXGenEngine* engine) {
    // A null engine passes a null device, so the class is still registered.
    return InitClass(cx, global, engine ? engine->GetAudioDevice() : nullptr);
}

ZQXJS_BOUND_CLASS_OF(ZQXJSAudioDevice, ZQXGenAudioDevice, kAudioClass);
