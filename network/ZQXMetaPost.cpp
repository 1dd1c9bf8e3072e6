#include "ZQXMetaPost.h"

#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXHttpText.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXRef.h"

namespace {

// The natives whose script objects the weak-pointer callback looks after.
ZQXTArray<ZQXMetaPost*>& Live() {
    static ZQXTArray<ZQXMetaPost*> live;
    return live;
}

} // namespace

ZQXMetaPost::ZQXMetaPost(ZQXEngine* engine, JSContext* cx, JSObject* obj)
    : lpEngine(engine), lpHub(engine ? engine->GetHttpHub() : nullptr), iJSObj(obj), lpCX(cx) {
    Live().AddItem(this);
}

ZQXMetaPost::~ZQXMetaPost() {
    ZQXTArray<ZQXMetaPost*>& live = Live();
    for (int i = 0; i < live.Num(); ++i)
        if (live[i] == this) {
            live.Remove(i, 1);
            break;
        }
}

ZQXMetaPost* ZQXMetaPost::Create(ZQXEngine* engine, JSContext* cx, JSObject* obj) {
    return new ZQXMetaPost(engine, cx, obj);
}

void ZQXMetaPost::Releasei() {
    delete this;
}

void ZQXMetaPost::SweepWeakPointers(JSTracer* trc, void* data) {
    ZQXTArray<ZQXMetaPost*>& live = Live();
    for (int i = 0; i < live.Num(); ++i)
        if (live[i]->lpCX == data && live[i]->iJSObj.unbarrieredGet())
            JS_UpdateWeakPointerAfterGC(trc, &live[i]->iJSObj);
}

int ZQXMetaPost::SetRequestHeader(const ZQXString& name, const ZQXString& value) {
    if (!ZQXHttpText::IsToken(name.Trim()) || ZQXHttpText::HasLineBreak(name) || ZQXHttpText::HasLineBreak(value))
        return -1;
    HeaderData header;
    header.sName = name;
    header.sValue = value;
    iHeaders.AddItem(header);
    return 0;
}

int ZQXMetaPost::SetParameter(const ZQXString& name, const ZQXString& value) {
    PostData part;
    part.sName = name;
    part.sValue = value;
    part.iFile = 0;
    iParts.AddItem(part);
    return 0;
}

int ZQXMetaPost::SetFile(const ZQXString& name, const ZQXString& path) {
    PostData part;
    part.sName = name;
    part.sValue = path.StartWith(ZQXString("file://")) ? path.Mid(7, 0x40000000) : path;
    part.iFile = 1;
    // Only a file the page may read goes out, the one the check resolved
    // (a guest's names are files of its own folder); a refused one is sent
    // empty under its name.
    ZQXFileLoader* loader = lpEngine ? lpEngine->GetFileLoader() : nullptr;
    if (path.Len() > 0) {
        const ZQXString readable = loader ? loader->ReadablePath(path, "MetaPost.setFile") : ZQXString();
        if (readable.Len() > 0)
            part.sValue = readable;
        else
            part.iFile = 2;
    }
    iParts.AddItem(part);
    return 0;
}

void ZQXMetaPost::Free() {
    lpBody.reset(); // a cancelled post holds no body
    if (ZQXHttpHubStub* stub = lpStub) {
        lpStub = nullptr;
        stub->Cancel();
        stub->Release();
    }
}

int ZQXMetaPost::Post(const ZQXString& url, JS::HandleValue callback, JS::HandleObject thisObj) {
    // Only the latest post is answered: an earlier one still running is
    // cancelled, never sent half-configured.
    Free();
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (cx && cx == lpCX && iJSObj) {
        JS::RootedObject obj(cx, iJSObj);
        const unsigned hidden = JSPROP_READONLY;
        JS::RootedValue thisValue(cx, thisObj ? JS::ObjectValue(*thisObj) : JS::NullValue());
        if (!JS_DefineProperty(cx, obj, "__callbackfunc", callback, hidden) ||
            !JS_DefineProperty(cx, obj, "__callbackthis", thisValue, hidden))
            zqxJSReportPending(cx);
    }
    // Built here, in the page's call, so that a refusal names its line.
    lpBody = std::make_unique<ZQXDataBuf>();
    sBoundary.Empty();
    bBodyRefused = iParts.Num() > 0 && !BuildBody(sBoundary, *lpBody);
    if (!lpHub) return 0;
    lpStub = lpHub->Request(url, this, 500, 0, 1, 0);
    if (lpStub) ++lpStub->iRefCount; // the hub's pointer is borrowed
    return 0;
}

int ZQXMetaPost::OnHttpOpen(ZQXHttpHubStub* stub) {
    if (stub != lpStub) return 0;
    if (bBodyRefused || !lpBody) {
        // Nothing goes out: the post fails as a transfer that could not be made.
        Free();
        return Answer(0, ZQXString());
    }
    stub->SetRequestMethod(ZQXString("POST"));
    for (int i = 0; i < iHeaders.Num(); ++i)
        stub->AddRequestHeader(iHeaders[i].sName, iHeaders[i].sValue);
    if (sBoundary.Len() > 0)
        stub->AddRequestHeader(ZQXString("Content-Type"),
                               ZQXString("multipart/form-data; boundary=") + sBoundary);
    stub->SetSendDataBuf(*lpBody);
    lpBody.reset(); // the stub holds its copy
    return 0;
}

int ZQXMetaPost::OnHttpDone(ZQXHttpHubStub* stub) {
    if (stub != lpStub) return 0;
    ZQXString text;
    stub->ReadAllAsText(text);
    return Answer(stub->GetStatusCode(), text);
}

int ZQXMetaPost::OnHttpError(ZQXHttpHubStub* stub) {
    if (stub != lpStub) return 0;
    return Answer(0, ZQXString());
}

int ZQXMetaPost::Answer(int status, const ZQXString& text) {
    JSContext* cx = lpEngine ? lpEngine->GetJSCX() : nullptr;
    if (!cx || cx != lpCX || !iJSObj) return 0; // the script object is on its way out
    JS::RootedObject obj(cx, iJSObj);
    JS::RootedValue fval(cx), thisValue(cx);
    if (!JS_GetProperty(cx, obj, "__callbackfunc", &fval) || !JS_GetProperty(cx, obj, "__callbackthis", &thisValue)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (!fval.isObject() || !JS_ObjectIsFunction(&fval.toObject())) return 0;
    JS::RootedObject self(cx, thisValue.isObject() ? &thisValue.toObject() : lpEngine->GetJSGlobalObj());
    JS::RootedValueArray<2> argv(cx);
    argv[0].setInt32(status);
    JSString* s = zqxJSNewString(cx, text);
    if (!s) {
        zqxJSReportPending(cx);
        return 0;
    }
    argv[1].setString(s);
    // The callback may drop the script object's last reference, or post again.
    ZQXRef<ZQXMetaPost> hold = zqxProtect(this);
    JS::RootedValue ignored(cx);
    zqxJSCall(cx, self, fval, argv, &ignored);
    return 0;
}
