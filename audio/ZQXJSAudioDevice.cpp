#include "ZQXGenEngine.h"
#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSPlayObject.h"

// The functions of "audio". Without a device behind `this` each returns at
// once with no result; bad arguments give false, -1 or no result, never a
// script error.

const JSClass kAudioClass = ZQXJS_CLASS("audio");
ZQXJS_TRAITS(ZQXGenAudioDevice, ZQXJSSlotTraits<ZQXGenAudioDevice, kAudioClass>);

namespace {

ZQXJS_METHOD(ZQXGenAudioDevice, StartDevice) { self->Start(); }

ZQXJS_METHOD(ZQXGenAudioDevice, StopDevice) { self->Stop(); }

ZQXJS_METHOD(ZQXGenAudioDevice, Play) {
    ZQXString url;
    zqxJSVAL2String(cx, args.get(0), url); // a missing URL reads as "undefined"
    ZQXJSAudioDevice::PlayFile(cx, self, url, args.get(1), args.rval());
}

// The loaded sound of a "ZQXAudioItem" object; null for anything else.
ZQXAudioItem* LoadedItem(JSObject* obj) {
    ZQXJSAudioItem* native = zqxJSNative<ZQXJSAudioItem>(obj, ZQXJSAudioItem::kClass);
    return native ? native->lpItem : nullptr;
}

// Counts and groups here follow the device's own rule (zqxJSToInt32Or): a
// missing or non-number value gives the default, others clamp, nothing is
// logged.
ZQXJS_METHOD(ZQXGenAudioDevice, PlayItem) {
    JSObject* item = zqxJSArgObject(args, 0);
    if (!item) return;
    args.rval().setInt32(self->PlayItem(LoadedItem(item), zqxJSToInt32Or(cx, args.get(1), 256)));
}

ZQXJS_METHOD(ZQXGenAudioDevice, PlayItemEx) {
    JSObject* item = zqxJSArgObject(args, 0);
    if (!item) return;
    ZQXJSAudioDevice::PlayItemEx(cx, self, LoadedItem(item), args.get(1), args.rval());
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
    return zqxJSIsScriptInt(c, channel) && zqxJSIsScriptInt(i, id);
}

template <int (ZQXGenAudioDevice::*Op)(int, int)> bool PlayCommand(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGenAudioDevice>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args,
                                                         ZQXGenAudioDevice* self) {
        int channel = 0, id = 0;
        args.rval().setBoolean(args.length() >= 1 && PlayOf(cx, args[0], channel, id) &&
                               (self->*Op)(channel, id) == 0);
    });
}

template <int (ZQXGenAudioDevice::*Op)(int, int, int)>
bool PlayValueCommand(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXGenAudioDevice>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args,
                                                         ZQXGenAudioDevice* self) {
        int channel = 0, id = 0, value = 0;
        args.rval().setBoolean(args.length() >= 2 && PlayOf(cx, args[0], channel, id) &&
                               zqxJSIsScriptInt(args[1], value) && (self->*Op)(channel, id, value) == 0);
    });
}

ZQXJS_METHOD(ZQXGenAudioDevice, SetGroup) {
    args.rval().setInt32(self->SetGroup(zqxJSToInt32Or(cx, args.get(0), 0)));
}

ZQXJS_METHOD(ZQXGenAudioDevice, IsGroupEnable) {
    args.rval().setInt32(self->IsGroupEnable(zqxJSToInt32Or(cx, args.get(0), 0)));
}

ZQXJS_METHOD(ZQXGenAudioDevice, SetGroupEnable) {
    args.rval().setInt32(
        self->SetGroupEnable(zqxJSToInt32Or(cx, args.get(0), 0), zqxJSToInt32Or(cx, args.get(1), 1)));
}

const JSFunctionSpec kFS[] = {
    JS_FN("startDevice", StartDevice, 0, 0),
    JS_FN("stopDevice", StopDevice, 0, 0),
    JS_FN("play", Play, 0, 0),
    JS_FN("playItem", PlayItem, 0, 0),
    JS_FN("playItemEx", PlayItemEx, 0, 0),
    JS_FN("pause", PlayCommand<&ZQXGenAudioDevice::Pause>, 0, 0),
    JS_FN("resume", PlayCommand<&ZQXGenAudioDevice::Resume>, 0, 0),
    JS_FN("stop", PlayCommand<&ZQXGenAudioDevice::Stop>, 0, 0),
    JS_FN("setVolume", PlayValueCommand<&ZQXGenAudioDevice::SetVolume>, 0, 0),
    JS_FN("setRate", PlayValueCommand<&ZQXGenAudioDevice::SetRate>, 0, 0),
    ZQXJS_GET("getGroup", ZQXGenAudioDevice, GetGroup),
    JS_FN("setGroup", SetGroup, 0, 0),
    JS_FN("isGroupEnable", IsGroupEnable, 0, 0),
    JS_FN("setGroupEnable", SetGroupEnable, 0, 0),
    JS_FS_END,
};

} // namespace

JSObject* ZQXJSAudioDevice::InitClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject audio(cx, zqxJSInitClass(cx, global, kAudioClass, nullptr, kFS));
    return audio && ZQXJSPlayObject::InitClass(cx, global) ? audio.get() : nullptr;
}

int ZQXJSAudioDevice::InitClass(JSContext* cx, JS::HandleObject global, ZQXAudioDevice* device) {
    // "audio" is the class's prototype itself, carrying the device.
    JS::RootedObject audio(cx, InitClass(cx, global));
    if (!audio) return -1;
    auto* dev = dynamic_cast<ZQXGenAudioDevice*>(device);
    if (!dev) return 0;
    zqxJSSetNative(audio, dev);
    if (!dynamic_cast<ZQXJSAudioCallbacks*>(dev->lpCallbacks))
        dev->SetCallbacks(new ZQXJSAudioCallbacks(zqxJSEngine(cx)));
    return 0;
}

int ZQXJSAudioDevice::InitForEngine(JSContext* cx, JS::HandleObject global, ZQXGenEngine* engine) {
    return InitClass(cx, global, engine ? engine->GetAudioDevice() : nullptr);
}

ZQXJS_BOUND_CLASS_OF(ZQXJSAudioDevice, ZQXGenAudioDevice, kAudioClass);
