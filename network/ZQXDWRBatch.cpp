/*
 * Keeps the script functions of a batch's calls and carries the batch over HTTP. NewCall stores a
 * call's functions in an object of its own under the holder, keyed by the call's index, and
 * CallFunction finds them again by the same key. Send asks the hub for a stub with the batch as
 * listener, and OnHttpOpen then gives that stub its method and body. A request that fails goes to
 * the engine's HandleError, which tells the handlers and cleans the batch up.
 */
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenDWREngine.h"
#include "ZQXRef.h"

void ZQXGenDWREngine::Batch::Free() {
    if (ZQXHttpHubStub* stub = lpStub) {
        // Cleared before Cancel, so an open or error notice arriving meanwhile no longer matches
        // lpStub and is ignored, and a nested Free finds no stub to release twice.
        lpStub = nullptr;
        stub->Cancel(); // the stub forgets this batch as its listener
        stub->Release();
    }
    iHolder.Reset();
    iCalls.Free();
}

int ZQXGenDWREngine::Batch::NewCall(JSContext* cx, JS::HandleValue options) {
    // Fixed before any option is read: a getter there may add calls of its own, which then take
    // later numbers. The slot stays even when the objects below are missing; the call then just
    // has no handlers.
    const int index = iCalls.Num();
    iCalls.Add(1);
    JS::RootedObject holder(cx, iHolder.Get());
    JS::RootedObject call(cx, JS_NewPlainObject(cx));
    if (!holder || !call) {
        zqxJSReportPending(cx);
        return index;
    }
    ZQXString name = ZQXString(ZQX_T("__Call")) + ZQXString(index, 1);
    JS::RootedValue callv(cx, JS::ObjectValue(*call));
    if (!JS_SetUCProperty(cx, holder, reinterpret_cast<const char16_t*>(*name), name.Len(), callv))
        zqxJSReportPending(cx);

    // A function is the callback; an object may carry "callback" and
    // "exceptionHandler" (other keys are ignored); anything else: none.
    auto keep = [&](JS::HandleValue fn, const char* as) {
        if (fn.isObject() && JS::IsCallable(&fn.toObject()) && !JS_DefineProperty(cx, call, as, fn, 0))
            zqxJSReportPending(cx);
    };
    if (options.isObject() && JS::IsCallable(&options.toObject())) {
        keep(options, "callback");
    } else if (options.isObject()) {
        JS::RootedObject opts(cx, &options.toObject());
        JS::RootedValue fn(cx);
        // Reading may run a getter. A failed read is reported and does not keep the other handler
        // from being stored.
        if (JS_GetProperty(cx, opts, "callback", &fn))
            keep(fn, "callback");
        else
            zqxJSReportPending(cx);
        if (JS_GetProperty(cx, opts, "exceptionHandler", &fn))
            keep(fn, "onException");
        else
            zqxJSReportPending(cx);
    }
    return index;
}

// Undefined stands for a missing holder, call or function alike, so callers need only one test.
JS::Value ZQXGenDWREngine::Batch::CallFunction(JSContext* cx, int index, const char* name) {
    JS::RootedObject holder(cx, iHolder.Get());
    if (!holder) return JS::UndefinedValue();
    ZQXString key = ZQXString(ZQX_T("__Call")) + ZQXString(index, 1);
    JS::RootedValue call(cx);
    if (!JS_GetUCProperty(cx, holder, reinterpret_cast<const char16_t*>(*key), key.Len(), &call) ||
        !call.isObject()) {
        zqxJSReportPending(cx);
        return JS::UndefinedValue();
    }
    JS::RootedObject callObj(cx, &call.toObject());
    JS::RootedValue fn(cx);
    if (!JS_GetProperty(cx, callObj, name, &fn)) {
        zqxJSReportPending(cx);
        return JS::UndefinedValue();
    }
    return fn.isObject() && JS::IsCallable(&fn.toObject()) ? fn.get() : JS::UndefinedValue();
}

// A batch without calls counts as all freed.
int ZQXGenDWREngine::Batch::AllFreed() const {
    for (int i = 0; i < iCalls.Num(); ++i)
        if (!iCalls[i].iFreed) return 0;
    return 1;
}

// The entries stay in iCalls, so the indices of the calls do not shift.
void ZQXGenDWREngine::Batch::FreeCalls() {
    for (int i = 0; i < iCalls.Num(); ++i)
        iCalls[i].Free();
}

void ZQXGenDWREngine::Batch::Send() {
    ZQX_DPF(4, "URL :\r\n%S", ZQXHttpUtils::LogSafeURL(sURL));
    ZQXHttpHub* hub = lpDWR->lpEngine ? lpDWR->lpEngine->GetHttpHub() : nullptr;
    // With a proxy set, the request goes to its address, and the batch's own URL travels in the
    // body OnHttpOpen packs.
    ZQXHttpHubStub* stub = hub ? hub->Request(sProxy.Len() > 0 ? sProxy : sURL, this, 500, 0, 1, 0) : nullptr;
    if (!stub) {
        // No hub to carry it: the batch fails like a request that could not be made.
        lpDWR->HandleError(this, lpDWR->AppString(9), lpDWR->AppString(9));
        return;
    }
    zqxRefAssign(lpStub, stub);
}

int ZQXGenDWREngine::Batch::OnHttpOpen(ZQXHttpHubStub* stub) {
    // Only the stub of the current request may act on the batch.
    if (stub != lpStub) return 0;
    stub->SetRequestMethod(ZQX_T("POST"));
    if (sProxy.Len() > 0) {
        // The proxy gets the batch's own URL and body as two packed strings.
        ZQXDataBuf body;
        body.PackStr(sURL);
        body.PackStr(sBody);
        stub->SetSendDataBuf(body);
        stub->UnpackBody(&ZQXGenDWREngine::UnpackProxyAnswer);
    } else {
        stub->SetSendText(sBody);
        stub->ReadAsText(); // decoded where it came in, not on the engine thread
    }
    ZQX_DPF(4, "DWR Map :\r\n%S", zqxDWRLogSafe(sBody));
    return 0;
}

int ZQXGenDWREngine::Batch::OnHttpError(ZQXHttpHubStub* stub) {
    if (stub != lpStub) return 0;
    ZQXRef<Batch> hold = zqxProtect(this); // failing cleans the batch up: it stays until this call returns
    lpDWR->HandleError(this, lpDWR->AppString(9), lpDWR->AppString(9));
    return 0;
}

// A cancelled request is no failure: no handler is told and nothing is cleaned up here.
int ZQXGenDWREngine::Batch::OnHttpCancel(ZQXHttpHubStub*) {
    return 0;
}
