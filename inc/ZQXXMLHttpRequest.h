#pragma once
#include <jsapi.h>
#include <js/RootingAPI.h>

#include "ZQXArrays.h"
#include "ZQXHttpHubStub.h"

class ZQXEngine;
class ZQXGenEngine;

// The native behind a script "XMLHttpRequest" object. The script object owns
// it (its finalizer drops the one reference); it owns one reference on the
// stub of its current request. Every call comes on the engine thread.
//
// The script object is not rooted by its native (that would keep it alive
// for ever): the native holds it weakly, and a weak-pointer callback keeps
// the pointer current when the collector moves the object, or clears it when
// the object is about to be finalized.
class ZQXXMLHttpRequest : public ZQXObject, public ZQXHttpHubListener {
public:
    struct XMLHttpHead {
        ZQXString sName;
        ZQXString sValue;
    };

    ZQXEngine* lpEngine;
    ZQXHttpHub* lpHub;
    ZQXHttpHubStub* lpStub = nullptr;
    // The finished request whose body "responseText" reads (one reference),
    // until the page first reads it: an answer the page never reads is
    // never converted, and one it reads is converted then, not as it
    // arrives. Its body stays counted in the peers' budget meanwhile.
    ZQXHttpHubStub* lpAnswered = nullptr;
    ZQXString sMethod;
    ZQXString sSendText;
    ZQXString sURL;
    int iAsync = 0;
    unsigned long dwFlags = 0;
    ZQXTCArray<XMLHttpHead> iHeaders;
    JS::Heap<JSObject*> iJSObj;
    JSContext* lpCX = nullptr; // the runtime's context the object lives in
    int iLiveSlot = -1;        // its place in the list of live requests

    static ZQXXMLHttpRequest* Create(ZQXEngine* engine, JSContext* cx, JSObject* obj);

    int Open(const ZQXString& method, const ZQXString& url, int async, unsigned long flags);
    // -1, and nothing stored, for a name that is no HTTP token or a name or
    // value holding CR, LF or NUL: scripts cannot forge header lines.
    int SetRequestHeader(const ZQXString& name, const ZQXString& value);
    int Send(const ZQXString& text);
    int Abort() {
        Free();
        return 0;
    }
    ZQXString GetAllResponseHeaders();
    // The getter of "responseText" while it is unread: the answer's text,
    // which the property then holds in its place.
    void ReadResponseText(JSContext* cx, const JS::CallArgs& args);
    ZQXString GetResponseHeader(const ZQXString& name);

    // ZQXObject: Free cancels and drops the request in flight.
    void Free() override;
    void Releasei() override;

    // ZQXHttpHubListener
    int OnHttpOpen(ZQXHttpHubStub* stub) override;
    int OnHttpDownload(ZQXHttpHubStub*) override { return 0; }
    int OnHttpError(ZQXHttpHubStub* stub) override;
    int OnHttpDone(ZQXHttpHubStub* stub) override;
    int OnHttpCancel(ZQXHttpHubStub*) override { return 0; }

    // Keeps the script object pointers of the natives of one context (data)
    // current: the runtime's weak-pointer callback.
    static void SweepWeakPointers(JSTracer* trc, void* data);

private:
    ZQXXMLHttpRequest(ZQXEngine* engine, JSContext* cx, JSObject* obj);
    ~ZQXXMLHttpRequest() override;
    // Writes the end-of-request properties and calls "onreadystatechange";
    // "responseText" reads answered's body (when there is one, else "").
    int Finish(int status, const ZQXString& statusText, int readyState, ZQXHttpHubStub* answered);
    void DropAnswered();
};

// The script class "XMLHttpRequest": constructed with new, its objects own
// their native.
class ZQXJSXMLHttpRequest {
public:
    static const JSClass kClass;
    // Registers the class with its constructor on global; the prototype, or
    // null when registration failed.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The script host's class hook: InitClass, 0 or -1.
    static int InitClassHook(JSContext* cx, JS::HandleObject global, ZQXGenEngine* engine);
    // The getter of an unread "responseText" (ZQXXMLHttpRequest::ReadResponseText).
    static const JSNative kResponseText;
};
