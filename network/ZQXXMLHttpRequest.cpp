/*
 * Carries a script's HTTP request to the hub and brings the answer back as properties of the
 * script object. Open and SetRequestHeader only store values; Send asks the hub for a stub, whose
 * callbacks take over the stored request and report its end through Finish, which calls the page's
 * onreadystatechange. The body becomes a script string only when responseText is first read, so
 * the answered stub is kept for that. A list of live natives lets the garbage collector's callback
 * update their weak object pointers.
 */
#include "ZQXXMLHttpRequest.h"

#include "ZQXEngine.h"
#include "ZQXHttpText.h"
#include "ZQXAnswerText.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXRef.h"

namespace {

// The natives whose script objects the weak-pointer callback looks after.
ZQXTArray<ZQXXMLHttpRequest*>& XMLHttpRequestLive() {
    static ZQXTArray<ZQXXMLHttpRequest*> live;
    return live;
}

// The answer's text for the page, made by the worker that received the
// body (ReadAsText).
JSString* AnswerText(JSContext* cx, ZQXHttpHubStub* stub) {
    if (std::shared_ptr<ZQXAnswerText> text = stub->TakeBodyText()) return ZQXAnswerText::NewString(cx, text);
    ZQXString text;
    stub->ReadAllAsText(text);
    return zqxJSNewString(cx, text);
}

} // namespace

ZQXXMLHttpRequest::ZQXXMLHttpRequest(ZQXEngine* engine, JSContext* cx, JSObject* obj)
    : lpEngine(engine), lpHub(engine ? engine->GetHttpHub() : nullptr), iJSObj(obj), lpCX(cx) {
    ZQXTArray<ZQXXMLHttpRequest*>& live = XMLHttpRequestLive();
    iLiveSlot = live.Num();
    live.AddItem(this);
}

ZQXXMLHttpRequest::~ZQXXMLHttpRequest() {
    DropAnswered();
    // The last request takes its place: a collection that ends hundreds of
    // thousands of requests a page made would otherwise move the list once
    // for each (it held the engine 45 s).
    ZQXTArray<ZQXXMLHttpRequest*>& live = XMLHttpRequestLive();
    const int last = live.Num() - 1;
    if (iLiveSlot < 0 || iLiveSlot > last || live[iLiveSlot] != this) return;
    // With five entries and slot 1, entry 4 moves to slot 1, has its iLiveSlot set to 1, and slot
    // 4 is removed. When this entry is itself the last, both assignments change nothing.
    live[iLiveSlot] = live[last];
    live[iLiveSlot]->iLiveSlot = iLiveSlot;
    live.Remove(last, 1);
}

ZQXXMLHttpRequest* ZQXXMLHttpRequest::Create(ZQXEngine* engine, JSContext* cx, JSObject* obj) {
    return new ZQXXMLHttpRequest(engine, cx, obj);
}

void ZQXXMLHttpRequest::SweepWeakPointers(JSTracer* trc, void* data) {
    ZQXTArray<ZQXXMLHttpRequest*>& live = XMLHttpRequestLive();
    // The unbarriered read tests the pointer without marking the object live. The update follows a
    // moved object and clears the pointer to a dead one, which is what Finish and ReadResponseText
    // test for.
    for (int i = 0; i < live.Num(); ++i)
        if (live[i]->lpCX == data && live[i]->iJSObj.unbarrieredGet())
            JS_UpdateWeakPointerAfterGC(trc, &live[i]->iJSObj);
}

int ZQXXMLHttpRequest::Open(const ZQXString& method, const ZQXString& url, int async, unsigned long flags) {
    sMethod = method;
    sURL = url;
    iAsync = async;
    dwFlags = flags;
    return 0;
}

int ZQXXMLHttpRequest::SetRequestHeader(const ZQXString& name, const ZQXString& value) {
    ZQXString n = name.Trim();
    // A line break in the value would start another header line in the request, so such a value is
    // turned down with -1 and nothing is stored.
    if (!ZQXHttpText::IsToken(n) || ZQXHttpText::HasLineBreak(value)) return -1;
    XMLHttpHead head;
    head.sName = name;
    head.sValue = value;
    iHeaders.AddItem(head);
    return 0;
}

int ZQXXMLHttpRequest::Send(const ZQXString& text) {
    Free();
    sSendText = text;
    if (!lpHub) return 0;
    // lpStub is null while Request runs, so a callback made from inside it would fail the stub
    // check and be ignored.
    lpStub = lpHub->Request(sURL, this, 500, 0, 1, dwFlags);
    if (lpStub) {
        ++lpStub->iRefCount; // the hub's pointer is borrowed
        lpStub->ReadAsText();
    }
    return 0;
}

void ZQXXMLHttpRequest::Free() {
    if (ZQXHttpHubStub* stub = lpStub) {
        stub->Cancel();
        // Cleared before Release, so whatever that runs no longer finds the stub here; a late
        // callback for it fails the comparison with lpStub.
        lpStub = nullptr;
        stub->Release();
    }
}

void ZQXXMLHttpRequest::Releasei() {
    delete this;
}

ZQXString ZQXXMLHttpRequest::GetAllResponseHeaders() {
    return lpStub ? lpStub->GetAllResponseHeader() : ZQXString();
}

ZQXString ZQXXMLHttpRequest::GetResponseHeader(const ZQXString& name) {
    ZQXString value;
    if (lpStub) lpStub->GetResponseHeader(name, value);
    return value;
}

int ZQXXMLHttpRequest::OnHttpOpen(ZQXHttpHubStub* stub) {
    if (stub != lpStub) return 0;
    stub->SetRequestMethod(sMethod);
    for (int i = 0; i < iHeaders.Num(); ++i)
        stub->AddRequestHeader(iHeaders[i].sName, iHeaders[i].sValue);
    stub->SetSendText(sSendText);
    return 0;
}

int ZQXXMLHttpRequest::OnHttpDone(ZQXHttpHubStub* stub) {
    if (stub != lpStub) return 0;
    return Finish(stub->GetStatusCode(), stub->GetStatusText(), 4, stub);
}

int ZQXXMLHttpRequest::OnHttpError(ZQXHttpHubStub* stub) {
    if (stub != lpStub) return 0;
    return Finish(0, ZQXString(ZQX_T("Network error")), 0, nullptr);
}

void ZQXXMLHttpRequest::DropAnswered() {
    if (ZQXHttpHubStub* stub = lpAnswered) {
        lpAnswered = nullptr;
        stub->Release();
    }
}

void ZQXXMLHttpRequest::ReadResponseText(JSContext* cx, const JS::CallArgs& args) {
    JSString* s = lpAnswered ? AnswerText(cx, lpAnswered) : JS_GetEmptyString(cx);
    if (!s) {
        zqxJSReportPending(cx);
        return;
    }
    args.rval().setString(s);
    JS::RootedObject obj(cx, iJSObj);
    // A plain value takes the getter's place, so later reads get the same string without coming
    // here; only then can the stub go.
    if (obj && !JS_DefineProperty(cx, obj, "responseText", args.rval(), 0)) return;
    DropAnswered();
}

int ZQXXMLHttpRequest::Finish(int status, const ZQXString& statusText, int readyState,
                              ZQXHttpHubStub* answered) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (!cx) return 0;
    JS::RootedObject obj(cx, iJSObj);
    if (!obj) return 0; // the script object is on its way out
    // Keep ourselves alive: the callback may drop the script object's last
    // reference, or send again.
    ZQXRef<ZQXXMLHttpRequest> hold = zqxProtect(this);
    JS_DefineProperty(cx, obj, "status", status, 0);
    if (JSString* s = zqxJSNewString(cx, statusText)) {
        JS::RootedString rs(cx, s);
        JS_DefineProperty(cx, obj, "statusText", rs, 0);
    }
    JS_DefineProperty(cx, obj, "readyState", readyState, 0);
    DropAnswered();
    if (answered) {
        // This reference is separate from the one in lpStub: a new Send frees lpStub, yet the
        // previous answer stays readable until the next request finishes.
        lpAnswered = answered;
        ++answered->iRefCount;
        JS_DefineProperty(cx, obj, "responseText", ZQXJSXMLHttpRequest::kResponseText, nullptr, 0);
    } else if (JSString* s = JS_GetEmptyString(cx)) {
        JS::RootedString rs(cx, s);
        JS_DefineProperty(cx, obj, "responseText", rs, 0);
    }
    // An exception left by the definitions above is reported here, so that the page's handler does
    // not start with it pending.
    zqxJSReportPending(cx);
    JS::RootedValue fval(cx);
    if (JS_GetProperty(cx, obj, "onreadystatechange", &fval) && fval.isObject() &&
        JS_ObjectIsFunction(&fval.toObject())) {
        JS::RootedValue rval(cx);
        zqxJSCall(cx, obj, fval, JS::HandleValueArray::empty(), &rval);
    }
    zqxJSReportPending(cx);
    return 0;
}
