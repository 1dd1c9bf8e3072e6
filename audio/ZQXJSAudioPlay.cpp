/*
 * Turns a script's play options into a ZQXAUDIOPLAYINFO and starts sounds from a file or from a
 * loaded item. Both play paths run ReadOptions first, then ask the device for a channel, and wrap
 * the channel and play id it gives in a script object. A negative channel means nothing started,
 * and no such object is made then.
 */
#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSPlayObject.h"
#include "ZQXScriptPlace.h"

#include <cmath>

namespace {

// Reads key of options as an integer: 1 with out set, 0 when the key is
// absent (undefined) or holds no number, which the author is told of
// ({volume: "loud"} would otherwise play at the default in silence).
int ReadInt(JSContext* cx, JS::HandleObject options, const char* key, int& out) {
    // Wherever this returns 0, out is left untouched, so the default the caller put there stands
    // and the flag for that key stays clear.
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, options, key, &v)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (v.isUndefined()) return 0;
    double d = 0;
    if (zqxJSToNumber(cx, v, d) != 0) return 0;
    if (std::isnan(d) || zqxJSBlankNumberText(cx, v, d)) {
        ZQXScriptPlace::KeyScope place(key);
        const ZQXString shown = zqxJSShownText(cx, v);
        zqxJSReportValueError(cx,
                              ZQXString(ZQX_T("can't convert ")) + shown + ZQX_T(" to a number for key \"") +
                                  ZQXString(key) + ZQX_T("\"; ignored"),
                              shown);
        return 0;
    }
    // Converted once: a valueOf runs once.
    JS::RootedValue number(cx, JS::DoubleValue(d));
    out = zqxJSToInt32Or(cx, number, out);
    return 1;
}

} // namespace

// Defaults go in first, so options that are no object, or that lack keys, still leave info filled.
// A flag is set only for a key that was given, which keeps an asked-for rate or volume apart from
// a default of the same value.
void ZQXJSAudioDevice::ReadOptions(JSContext* cx, ZQXGenAudioDevice* device, JS::HandleValue options,
                                   ZQXAUDIOPLAYINFO& info) {
    info = ZQXAUDIOPLAYINFO();
    info.iPriority = 100;
    info.iRate = device->iDefaultRate;
    info.iVolume = 256;
    info.iGroup = device->GetGroup();
    if (!options.isObject()) return;
    JS::RootedObject o(cx, &options.toObject());
    ReadInt(cx, o, "priority", info.iPriority);
    if (ReadInt(cx, o, "channel", info.iChannel)) info.iFlags |= ZQXAUDIO_CHANNEL;
    JS::RootedValue callback(cx);
    if (!JS_GetProperty(cx, o, "callback", &callback)) zqxJSReportPending(cx);
    if (!callback.isUndefined()) {
        // Kept as given; only a function is ever called.
        auto* table = dynamic_cast<ZQXJSAudioCallbacks*>(device->lpCallbacks);
        // The cast is null when the device's callbacks are not the script table; the id is then 0.
        info.iCallback = table ? table->Add(cx, callback) : 0;
        info.iFlags |= ZQXAUDIO_CALLBACK;
    }
    if (ReadInt(cx, o, "rate", info.iRate)) info.iFlags |= ZQXAUDIO_RATE;
    ReadInt(cx, o, "group", info.iGroup);
    if (ReadInt(cx, o, "volume", info.iVolume)) info.iFlags |= ZQXAUDIO_VOLUME;
    // -1 loops for ever; a count n above 1 plays the sound n times in all;
    // any other count plays it once.
    int loop = 0;
    if (ReadInt(cx, o, "loop", loop)) {
        // Traced: -1 sets only LOOP, 3 sets LOOPCOUNT and LOOP with iLoop 3, and 1 or 0 sets
        // LOOPCOUNT alone.
        info.iLoop = loop;
        if (loop == -1)
            info.iFlags |= ZQXAUDIO_LOOP;
        else
            info.iFlags |= ZQXAUDIO_LOOPCOUNT | (loop > 1 ? ZQXAUDIO_LOOP : 0);
    }
}

// Returns 0 for a started play, not the channel, which the script reads from the object. The sound
// is already running when the object is made, so a failed Create leaves rval as it was and still
// returns 0.
int ZQXJSAudioDevice::PlayFile(JSContext* cx, ZQXGenAudioDevice* device, const ZQXString& url,
                               JS::HandleValue options, JS::MutableHandleValue rval) {
    ZQXAUDIOPLAYINFO info;
    ReadOptions(cx, device, options, info);
    int id = -1;
    ZQXResStub* stub = nullptr;
    const int channel = device->StartFile(url, info, id, &stub);
    if (channel < 0) return -1;
    if (JSObject* obj = ZQXJSPlayObject::Create(cx, channel, id, stub)) rval.setObject(*obj);
    return 0;
}

ZQXAudioItem* ZQXJSAudioDevice::LoadedItem(const JS::Value& item) {
    ZQXJSAudioItem* native = zqxJSNativeOf<ZQXJSAudioItem>(item);
    return native ? native->lpItem : nullptr;
}

int ZQXJSAudioDevice::PlayItemEx(JSContext* cx, ZQXGenAudioDevice* device, JS::HandleValue itemValue,
                                 JS::HandleValue options, JS::MutableHandleValue rval) {
    ZQXAUDIOPLAYINFO info;
    ReadOptions(cx, device, options, info);
    ZQXAudioItem* item = LoadedItem(itemValue);
    // The unsigned cast checks both ends at once: groups 0 to 7 pass, and -1 becomes a huge number
    // and fails like 8.
    const bool badGroup = static_cast<unsigned>(info.iGroup) > 7;
    int id = -1;
    const int channel = device->StartItem(item, info, id);
    if (channel < 0) {
        // Null marks a missing item or a group out of range; after other failures rval keeps what
        // the caller put in it.
        if (!item || badGroup) rval.setNull();
        return -1;
    }
    if (JSObject* obj = ZQXJSPlayObject::Create(cx, channel, id, nullptr)) rval.setObject(*obj);
    return channel;
}
