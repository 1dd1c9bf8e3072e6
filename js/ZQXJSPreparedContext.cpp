/*
 * Builds a JSContext ahead of need and keeps it per thread for zqxJSNewContext to hand out in
 * place of a fresh one. A spare nobody took is destroyed by zqxJSDropPreparedContext, which has to
 * run on the thread that prepared it.
 */
#include "ZQXJSPreparedContext.h"

#include <js/GCAPI.h>
#include <js/Initialization.h>
#include <jsapi.h>

#include "ZQXJSStaticData.h"

namespace {

thread_local JSContext* tPreparedContext = nullptr;

JSContext* MakeContext(uint32_t maxBytes) {
    if (zqxJSProcessInit() != 0) return nullptr;
    JSContext* cx = JS_NewContext(maxBytes);
    if (!cx) return nullptr;
    if (!JS::InitSelfHostedCode(cx)) {
        JS_DestroyContext(cx);
        return nullptr;
    }
    return cx;
}

} // namespace

bool zqxJSPrepareContext() {
    if (!tPreparedContext) tPreparedContext = MakeContext(JS::DefaultHeapMaxBytes);
    return tPreparedContext != nullptr;
}

JSContext* zqxJSNewContext(uint32_t maxBytes) {
    JSContext* cx = tPreparedContext;
    if (!cx) return MakeContext(maxBytes);
    // Ownership passes to the caller here: with the slot cleared, a later drop can't destroy the
    // context and a second call can't get it again.
    tPreparedContext = nullptr;
    // The limit a context made now would have been given.
    JS_SetGCParameter(cx, JSGC_MAX_BYTES, maxBytes);
    return cx;
}

void zqxJSDropPreparedContext() {
    if (!tPreparedContext) return;
    JS_DestroyContext(tPreparedContext);
    tPreparedContext = nullptr;
}
