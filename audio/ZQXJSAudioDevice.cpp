#include "ZQXGenEngine.h"
#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSPlayObject.h"

// The functions of "audio". Without a device behind `this` each returns at
// once with no result; bad arguments give false, -1 or no result, never a
// script error.

namespace {

const JSClass kClass = ZQXJS_CLASS("audio");

ZQXGenAudioDevice* Device(JSContext* cx, const JS::CallArgs& args) {
    return zqxJSThis<ZQXGenAudioDevice>(cx, args, kClass);
}

int IntArg(JSContext* cx, const JS::CallArgs& args, unsigned i, int def) {
    return args.length() > i ? zqxJSToInt32Or(cx, args[i], def) : def;
}

bool StartDevice(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenAudioDevice* dev = Device(cx, args)) dev->Start();
    return true;
}

bool StopDevice(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenAudioDevice* dev = Device(cx, args)) dev->Stop();
    return true;
}

bool Play(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenAudioDevice* dev = Device(cx, args);
    if (!dev) return true;
    ZQXString url;
    zqxJSVAL2String(cx, args.get(0), url);
    ZQXJSAudioDevice::PlayFile(cx, dev, url, args.get(1), args.rval());
    return true;
}

// The loaded sound of a "ZQXAudioItem" object; null for anything else.
ZQXAudioItem* LoadedItem(const JS::Value& v) {
    ZQXJSAudioItem* native = zqxJSNative<ZQXJSAudioItem>(&v.toObject(), ZQXJSAudioItem::kClass);
    return native ? native->lpItem : nullptr;
}

bool PlayItem(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenAudioDevice* dev = Device(cx, args);
    if (!dev || args.length() < 1 || !args[0].isObject()) return true;
    args.rval().setInt32(dev->PlayItem(LoadedItem(args[0]), IntArg(cx, args, 1, 256)));
    return true;
}

bool PlayItemEx(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenAudioDevice* dev = Device(cx, args);
    if (!dev || args.length() < 1 || !args[0].isObject()) return true;
    ZQXJSAudioDevice::PlayItemEx(cx, dev, LoadedItem(args[0]), args.get(1), args.rval());
    return true;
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

template <int (ZQXGenAudioDevice::*Op)(int, int)>
bool PlayCommand(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenAudioDevice* dev = Device(cx, args);
    if (!dev) return true;
    int channel = 0, id = 0;
    args.rval().setBoolean(args.length() >= 1 && PlayOf(cx, args[0], channel, id) &&
                           (dev->*Op)(channel, id) == 0);
    return true;
}

template <int (ZQXGenAudioDevice::*Op)(int, int, int)>
bool PlayValueCommand(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenAudioDevice* dev = Device(cx, args);
    if (!dev) return true;
    int channel = 0, id = 0, value = 0;
    args.rval().setBoolean(args.length() >= 2 && PlayOf(cx, args[0], channel, id) &&
                           zqxJSIsScriptInt(args[1], value) && (dev->*Op)(channel, id, value) == 0);
    return true;
}

bool GetGroup(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenAudioDevice* dev = Device(cx, args)) args.rval().setInt32(dev->GetGroup());
    return true;
}

bool SetGroup(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenAudioDevice* dev = Device(cx, args))
        args.rval().setInt32(dev->SetGroup(IntArg(cx, args, 0, 0)));
    return true;
}

bool IsGroupEnable(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenAudioDevice* dev = Device(cx, args))
        args.rval().setInt32(dev->IsGroupEnable(IntArg(cx, args, 0, 0)));
    return true;
}

bool SetGroupEnable(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXGenAudioDevice* dev = Device(cx, args))
        args.rval().setInt32(dev->SetGroupEnable(IntArg(cx, args, 0, 0), IntArg(cx, args, 1, 1)));
    return true;
}

const JSFunctionSpec kFS[] = {
    JS_FN("startDevice", StartDevice, 0, 0),
    JS_FN("stopDevice", StopDevice, 0, 0),
    JS_FN("play", Play, 2, 0),
    JS_FN("playItem", PlayItem, 2, 0),
    JS_FN("playItemEx", PlayItemEx, 2, 0),
    JS_FN("pause", PlayCommand<&ZQXGenAudioDevice::Pause>, 1, 0),
    JS_FN("resume", PlayCommand<&ZQXGenAudioDevice::Resume>, 1, 0),
    JS_FN("stop", PlayCommand<&ZQXGenAudioDevice::Stop>, 1, 0),
    JS_FN("setVolume", PlayValueCommand<&ZQXGenAudioDevice::SetVolume>, 2, 0),
    JS_FN("setRate", PlayValueCommand<&ZQXGenAudioDevice::SetRate>, 2, 0),
    JS_FN("getGroup", GetGroup, 0, 0),
    JS_FN("setGroup", SetGroup, 1, 0),
    JS_FN("isGroupEnable", IsGroupEnable, 1, 0),
    JS_FN("setGroupEnable", SetGroupEnable, 2, 0),
    JS_FS_END,
};

} // namespace

int ZQXJSAudioDevice::InitClass(JSContext* cx, JS::HandleObject global, ZQXAudioDevice* device) {
    // "audio" is the class's prototype itself, carrying the device.
    JS::RootedObject audio(cx, zqxJSInitClass(cx, global, kClass, nullptr, kFS));
    if (!audio || ZQXJSPlayObject::InitClass(cx, global) != 0) return -1;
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
