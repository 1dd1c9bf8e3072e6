#pragma once
#include <jsapi.h>
#include <js/RootingAPI.h>
#include <memory>
#include <string>

#include "ZQXArrays.h"
#include "ZQXHttpHubStub.h"

class ZQXEngine;
class ZQXGenEngine;
class ZQXTextBuilder;

// The native behind a script "MetaPost" object: a multipart/form-data post
// of text parameters and files, answered through the script's callback with
// (status, text), or (0, "") when the transfer fails. The script object owns
// it (its finalizer drops the one reference); it holds one reference on the
// stub of its latest request. Engine thread only.
//
// Like XMLHttpRequest, the native holds its script object weakly: a script
// that drops the object while a request runs loses that request. The
// callback and its this object live as hidden properties of the script
// object ("__callbackfunc", "__callbackthis").
class ZQXMetaPost : public ZQXObject, public ZQXHttpHubListener {
public:
    struct HeaderData {
        ZQXString sName;
        ZQXString sValue;
    };
    struct PostData {
        ZQXString sName;
        ZQXString sValue; // the text of a parameter, the path of a file
        int iFile = 0; // 1 a file, 2 a file the page may not read (sent empty)
    };

    ZQXEngine* lpEngine;
    ZQXHttpHub* lpHub;
    ZQXHttpHubStub* lpStub = nullptr;
    JS::Heap<JSObject*> iJSObj;
    JSContext* lpCX; // the runtime's context the object lives in
    ZQXTCArray<HeaderData> iHeaders;
    ZQXTCArray<PostData> iParts;

    static ZQXMetaPost* Create(ZQXEngine* engine, JSContext* cx, JSObject* obj);

    // -1, and nothing stored, for a name that is no HTTP token or a name or
    // value holding CR, LF or NUL: scripts cannot forge header lines.
    int SetRequestHeader(const ZQXString& name, const ZQXString& value);
    int SetParameter(const ZQXString& name, const ZQXString& value);
    // A "file://" prefix is cut off the path.
    int SetFile(const ZQXString& name, const ZQXString& path);
    // Cancels the request still held, stores the callback and its this
    // object on the script object, builds the body and queues the post on
    // the pool lane. A body past its bound is refused in the call, with one
    // line naming it and the page's line: nothing is sent, and the callback
    // hears (0, "") as for a transfer that failed.
    int Post(const ZQXString& url, JS::HandleValue callback, JS::HandleObject thisObj);
    int Cancel() {
        Free();
        return 0;
    }

    // The whole body for the parts, with boundary (without its leading
    // "--"); a boundary text the parts contain is changed first. It grows
    // through the bounded builder: false (logged) past kZQXJSMostTextUnits
    // bytes or the memory limit.
    bool BuildBody(ZQXString& boundary, ZQXDataBuf& body);

    // ZQXObject: Free cancels and drops the request held and its body.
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
    ZQXMetaPost(ZQXEngine* engine, JSContext* cx, JSObject* obj);
    ~ZQXMetaPost() override;
    // Calls the stored callback with (status, text).
    int Answer(int status, const ZQXString& text);
    // Every part after a delimiter of boundary b, and the closing one.
    bool AddParts(ZQXTextBuilder& out, const std::string& b) const;

    // The latest post's body, built in its call and handed over as it opens.
    std::unique_ptr<ZQXDataBuf> lpBody;
    ZQXString sBoundary;
    bool bBodyRefused = false;
};

// The script class "MetaPost": constructed with new, its objects own their
// native.
class ZQXJSMetaPost {
public:
    static const JSClass kClass;
    // Registers the class with its constructor on global; the prototype, or
    // null when registration failed.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The script host's class hook: InitClass, 0 or -1.
    static int InitClassHook(JSContext* cx, JS::HandleObject global, ZQXGenEngine* engine);
};
