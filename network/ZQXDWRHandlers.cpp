#include <js/Array.h>

#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGenDWREngine.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"

namespace {

// A property of an exception object as text; undefined (or a failed read)
// leaves out untouched and gives -1.
int PropertyText(JSContext* cx, JS::HandleObject obj, const char* name, ZQXString& out) {
    JS::RootedValue v(cx);
    if (!JS_GetProperty(cx, obj, name, &v)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (v.isUndefined()) return -1;
    zqxJSVAL2String(cx, v, out);
    return 0;
}

// Ids as the server sends them back: numbers or their text ("0" is 0),
// rounded to the nearest integer. -1 when the value is no such integer.
int IdOf(JSContext* cx, JS::HandleValue v) {
    int id = -1;
    return zqxJSToInt32(cx, v, id) == 0 ? id : -1;
}

// Calls fn with this = the global object and the texts as arguments: 0 when
// it ran without an uncaught error.
int CallWithTexts(JSContext* cx, JS::HandleValue fn, const ZQXString* texts, int count) {
    JS::RootedValueVector argv(cx);
    for (int i = 0; i < count; ++i) {
        JSString* s = zqxJSNewString(cx, texts[i]);
        if (!s || !argv.append(JS::StringValue(s))) return -1;
    }
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    JS::RootedValue rval(cx);
    return zqxJSCall(cx, global, fn, argv, &rval);
}

} // namespace

void ZQXGenDWREngine::RemoteHandleCallback(JSContext* cx, const JS::CallArgs& args) {
    // Both ids are read before the batch is looked up: reading one may run
    // the page's valueOf, which may cancel the batch.
    const int batchId = IdOf(cx, zqxJSArgValue(args, 0));
    const int call = IdOf(cx, zqxJSArgValue(args, 1));
    Batch* batch = FindBatch(batchId);
    if (!batch) {
        HandleError(nullptr, AppString(9), AppString(12));
        return;
    }
    if (call < 0 || call >= batch->iCalls.Num()) {
        HandleWarning(nullptr, AppString(10), AppString(17));
        return;
    }
    if (batch->iCalls[call].iFreed) return;
    batch->iCalls[call].iHeard = 1;
    // The answer's getters run below and may cancel the call or the batch.
    ZQXRef<Batch> batchHold = zqxProtect(batch);
    ZQXString literal;
    // Only the start the log line keeps is written.
    if (zqxToJASONStart(cx, zqxJSArgValue(args, 2), literal, kDWRLoggedUnits) == -2) return; // run stopped meanwhile
    ZQX_DPF(4, "DWR Call Argv[2]: %S", literal);
    if (batch->iCalls[call].iFreed || batch->iCompleted) return; // cancelled meanwhile: nothing is called
    int ran = 0;
    JS::RootedValue fn(cx, batch->CallFunction(cx, call, "callback"));
    if (!fn.isUndefined() && !batch->iCalls[call].iFreed) {
        JS::RootedValueArray<1> argv(cx);
        argv[0].set(zqxJSArgValue(args, 2));
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        JS::RootedValue rval(cx);
        ran = zqxJSCall(cx, global, fn, argv, &rval) == 0 ? 1 : 0;
    }
    ZQX_DPF(4, "DWR Call Return: %d", ran);
}

void ZQXGenDWREngine::RemoteHandleException(JSContext* cx, const JS::CallArgs& args) {
    const int batchId = IdOf(cx, zqxJSArgValue(args, 0));
    const int call = IdOf(cx, zqxJSArgValue(args, 1));
    ZQXString texts[2]; // name, message
    if (JSObject* error = zqxJSArgObject(args, 2)) {
        JS::RootedObject e(cx, error);
        PropertyText(cx, e, "message", texts[1]);
        if (PropertyText(cx, e, "name", texts[0]) != 0) PropertyText(cx, e, "javaClassName", texts[0]);
    }
    Batch* batch = FindBatch(batchId);
    if (!batch) {
        HandleError(nullptr, AppString(9), AppString(12));
        return;
    }
    if (call < 0 || call >= batch->iCalls.Num()) {
        HandleWarning(nullptr, AppString(10), AppString(17));
        return;
    }
    if (batch->iCalls[call].iFreed) return;
    batch->iCalls[call].iHeard = 1;
    ZQXRef<Batch> batchHold = zqxProtect(batch); // "onException" or the failure may clean the batch up
    JS::RootedValue fn(cx, batch->CallFunction(cx, call, "onException"));
    if (!fn.isUndefined())
        CallWithTexts(cx, fn, texts, 2);
    else
        HandleError(batch, texts[0], texts[1]); // no handler: the whole batch fails
}

void ZQXGenDWREngine::RemoteHandleBatchException(JSContext* cx, const JS::CallArgs& args) {
    ZQXString name(ZQX_T("??")), message(ZQX_T("??"));
    if (JSObject* error = zqxJSArgObject(args, 0)) {
        JS::RootedObject e(cx, error);
        PropertyText(cx, e, "message", message);
        PropertyText(cx, e, "name", name);
    }
    Batch* batch = FindBatch(IdOf(cx, zqxJSArgValue(args, 1)));
    if (!batch) {
        HandleError(nullptr, AppString(9), AppString(12));
        return;
    }
    HandleError(batch, name, message);
}

void ZQXGenDWREngine::HandleError(Batch* batch, const ZQXString& title, const ZQXString& detail, bool unheard) {
    ZQX_DPF(4, "DWR Error: %S, %S", title, detail);
    if (!batch) return;
    ZQXRef<Batch> batchHold = zqxProtect(batch); // handlers may cancel or clean the batch up themselves
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    const ZQXString texts[2] = {title, detail};
    // Every call's handler, cancelled calls included, in call order. A call
    // without one leaves the failure to the error handler, told once.
    bool untold = false;
    for (int i = 0; cx && i < batch->iCalls.Num(); ++i) {
        if (unheard && batch->iCalls[i].iHeard) continue;
        JS::RootedValue fn(cx, batch->CallFunction(cx, i, "onException"));
        if (!fn.isUndefined())
            CallWithTexts(cx, fn, texts, 2);
        else
            untold = true;
    }
    if (untold) CallHandler(iErrorHandler, texts);
    CleanUp(batch);
}

// The reply handlers pass no batch (a reply naming a call its batch does
// not have): only the warning handler hears it. With a batch of one call,
// that call's handler hears it, or else the warning handler.
void ZQXGenDWREngine::HandleWarning(Batch* batch, const ZQXString& title, const ZQXString& detail) {
    const ZQXString texts[2] = {title, detail};
    if (!batch) {
        CallHandler(iWarningHandler, texts);
        return;
    }
    ZQXRef<Batch> batchHold = zqxProtect(batch); // "onException" may cancel the batch
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (cx && batch->iCalls.Num() == 1) {
        JS::RootedValue fn(cx, batch->CallFunction(cx, 0, "onException"));
        if (!fn.isUndefined())
            CallWithTexts(cx, fn, texts, 2);
        else
            CallHandler(iWarningHandler, texts);
    }
    CleanUp(batch);
}

// The handler may set another or reset the client: it is taken first.
void ZQXGenDWREngine::CallHandler(const ZQXJSRoot& handler, const ZQXString* texts) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (!cx || !handler.Get()) return;
    JS::RootedValue fn(cx, JS::ObjectValue(*handler.Get()));
    CallWithTexts(cx, fn, texts, 2);
}

void ZQXGenDWREngine::Cancel(JSContext* cx, const JS::CallArgs& args) {
    // Only a pair as the call methods return it: [batch id, call id].
    JS::RootedObject pair(cx, zqxJSArgArray(cx, args, 0));
    if (!pair) return;
    JS::RootedValue v(cx);
    int ids[2];
    for (int i = 0; i < 2; ++i) {
        if (!JS_GetElement(cx, pair, i, &v)) {
            zqxJSReportPending(cx);
            return;
        }
        if (zqxJSToInt32(cx, v, ids[i]) != 0) return;
    }
    if (ids[0] == -1) {
        ZQXVector open; // cleaning up changes the table
        if (ZQXHashEnum* e = lpBatchTable ? lpBatchTable->StartEnum() : nullptr) {
            for (; e->Key(); e->Next())
                open.AddItem(e->Object());
            e->Close();
        }
        for (int i = 0; i < open.Num(); ++i) {
            Batch* batch = static_cast<Batch*>(open[i]);
            batch->FreeCalls();
            CleanUp(batch);
        }
        return;
    }
    Batch* batch = FindBatch(ids[0]);
    if (!batch) return;
    if (ids[1] == -1)
        batch->FreeCalls();
    else if (ids[1] >= 0 && ids[1] < batch->iCalls.Num())
        batch->iCalls[ids[1]].Free();
    if (batch->AllFreed()) CleanUp(batch);
}
