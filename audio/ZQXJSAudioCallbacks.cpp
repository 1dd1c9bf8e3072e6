/*
 * Keeps script callbacks in one table object under the engine's hidden root and hands out integer
 * handles for them, so the device stores plain numbers while the table keeps the functions from
 * being collected. Add stores a function, Call runs it with a code and leaves it in place, and
 * Drop removes it. With no script context or table, Call and Drop do nothing.
 */
#include "ZQXEngine.h"
#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"

#include <js/GlobalObject.h>

namespace {

const char kTableName[] = "audioCallbacks";

} // namespace

JSObject* ZQXJSAudioCallbacks::Table(JSContext* cx, bool create) {
    JS::RootedObject root(cx, lpEngine ? lpEngine->GetJSHiddenRoot() : nullptr);
    if (!root) return nullptr;
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, root, kTableName, &v)) return zqxJSReportPending(cx), nullptr;
    if (v.isObject()) return &v.toObject();
    // Call and Drop only look; the table is made when a callback is first added.
    if (!create) return nullptr;
    JS::RootedObject table(cx, JS_NewPlainObject(cx));
    if (!table || !JS_DefineProperty(cx, root, kTableName, table, 0)) return zqxJSReportPending(cx), nullptr;
    return table;
}

int ZQXJSAudioCallbacks::Add(JSContext* cx, JS::HandleValue v) {
    JS::RootedObject table(cx, Table(cx, true));
    if (!table) return 0;
    const int handle = iNext;
    // After 0x3FFFFFFF the count returns to 1, not 0, because 0 stands for no callback.
    iNext = iNext >= 0x3FFFFFFF ? 1 : iNext + 1;
    if (!JS_SetElement(cx, table, static_cast<uint32_t>(handle), v)) return zqxJSReportPending(cx), 0;
    return handle;
}

void ZQXJSAudioCallbacks::Call(int handle, int code) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (!cx || handle <= 0) return;
    JS::RootedObject table(cx, Table(cx, false));
    if (!table) return;
    JS::RootedValue f(cx);
    if (!JS_GetElement(cx, table, static_cast<uint32_t>(handle), &f)) {
        zqxJSReportPending(cx);
        return;
    }
    // A handle already dropped reads as undefined and ends here.
    if (!f.isObject() || !JS::IsCallable(&f.toObject())) return;
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::RootedValue arg(cx, JS::Int32Value(code));
    JS::RootedValue ignored(cx);
    zqxJSCall(cx, global, f, JS::HandleValueArray(arg), &ignored);
}

void ZQXJSAudioCallbacks::Drop(int handle) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (!cx || handle <= 0) return;
    JS::RootedObject table(cx, Table(cx, false));
    if (table && !JS_DeleteElement(cx, table, static_cast<uint32_t>(handle))) zqxJSReportPending(cx);
}
