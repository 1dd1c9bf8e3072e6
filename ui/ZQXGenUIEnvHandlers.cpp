/*
 * Connects the script calls that add and remove event handlers to the handler lists of the calling
 * context's UI environment. The native functions check and convert the script arguments and find
 * the environment through the engine; its methods turn the type text into a list number and leave
 * the work to iEvHandlers. Adding reports bad arguments, while removing passes over them silently.
 */
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXEvHandlers.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSEnding.h"
#include "ZQXJSUIItem.h"
#include "ZQXUIValue.h"

// Registering and removing script event handlers. Neither takes the list
// locks: both run on the engine thread, also from inside a handler, and the
// walks in progress are kept valid by the lists themselves.

int ZQXGenUIEnv::AddEventHandler(const ZQXString& type, ZQXUIItem* item, JS::HandleValue callback,
                                 JS::HandleObject thisObj) {
    // A dirty draw list is rebuilt before the handler joins, because sweeps judge handlers by
    // their items' draw index.
    CheckAndBuildQDList();
    const int list = ZQXEvHandlers::ListOf(type);
    if (list < 0 || !item) return -1;
    return iEvHandlers.Add(GetJSCX(), list, item, callback, thisObj);
}

int ZQXGenUIEnv::RemoveEventHandler(const ZQXString& type, ZQXUIItem* item) {
    CheckAndBuildQDList();
    const int list = ZQXEvHandlers::ListOf(type);
    if (list < 0 || !item) return -1;
    return iEvHandlers.Remove(list, item);
}

int ZQXGenUIEnv::ClearEventHandlers() {
    iEvHandlers.Clear();
    return 0;
}

// Null when the context has no engine or the engine no UI environment. The cast is unchecked, so
// that environment must be a ZQXGenUIEnv.
ZQXGenUIEnv* ZQXGenUIEnv::Of(JSContext* cx) {
    ZQXEngine* engine = zqxJSEngine(cx);
    return engine ? static_cast<ZQXGenUIEnv*>(engine->GetUIEnv()) : nullptr;
}

ZQXUIAni* ZQXGenUIEnv::AniOf(JSContext* cx) {
    ZQXGenUIEnv* env = Of(cx);
    return env ? env->GetAni() : nullptr;
}

// addEventHandler(type, item, callback [, thisObj])
bool zqxAddEventHandlerNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSCallWith(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args) {
        // A refused call still returns true, so the script goes on without an exception.
        if (ZQXJSEnding::Refused("addEventHandler")) return true;
        JS::HandleValue cbk = zqxJSArgValue(args, 2);
        // A missing or uncallable callback throws into the script by returning false; the later
        // checks only report a line and return true.
        if (!cbk.isObject()) {
            JS_ReportErrorASCII(cx, "No Callback!");
            return false;
        }
        if (!JS::IsCallable(&cbk.toObject())) {
            JS_ReportErrorASCII(cx, "Callback is not a function!");
            return false;
        }
        ZQXGenUIEnv* env = ZQXGenUIEnv::Of(cx);
        auto item = zqxJSNativeArg<ZQXUIItem>(args, 1);
        const ZQXString type = zqxUIText(cx, zqxJSArgValue(args, 0));
        // A handler that could never be called is a mistake the author is told of.
        if (ZQXEvHandlers::ListOf(type) < 0) {
            zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                            ZQXString(ZQX_T("addEventHandler: unknown event type \"")) + type +
                                ZQX_T("\" (\"key\", \"mouse\", \"pen\" or \"joystick\"); no handler added"));
            return true;
        }
        if (!item) {
            zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                            ZQXString(ZQX_T("addEventHandler: ")) +
                                zqxJSShownText(cx, zqxJSArgValue(args, 1)) +
                                ZQX_T(" is no UI item; no handler added"));
            return true;
        }
        if (!env) return true;
        // Rooted so that a garbage collection while the handler is added cannot leave a stale
        // pointer.
        JS::RootedObject thisObj(cx, zqxJSArgObject(args, 3));
        env->AddEventHandler(type, item, cbk, thisObj);
        return true;
    });
}

// removeEventHandler(type, item)
bool zqxRemoveEventHandlerNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSCallWith(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args) {
        ZQXGenUIEnv* env = ZQXGenUIEnv::Of(cx);
        auto item = zqxJSNativeArg<ZQXUIItem>(args, 1);
        // Type and item alone identify what to remove. An unknown type yields -1, which is dropped
        // here.
        if (env && item) env->RemoveEventHandler(zqxUIText(cx, zqxJSArgValue(args, 0)), item);
        return true;
    });
}
