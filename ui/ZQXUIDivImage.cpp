#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXImage.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"
#include "ZQXUIDiv.h"

// Pictures come from the engine's resource library: a request is held (one
// reference, one lock) from SetImageURL / SetFrameURL until its URL changes,
// the image request fails, Reset or Free.

void ZQXUIDiv::DropRequest(ZQXResStub*& stub, int cancel) {
    if (!stub) return;
    ZQXResStub* s = stub;
    stub = nullptr;
    if (cancel) s->Cancel(this, 0);
    if (ZQXResLib* lib = lpEnv->GetEngine()->GetResLib()) lib->UnlockRes(s);
    s->Release();
}

int ZQXUIDiv::Request(const ZQXString& url, ZQXString& stored, ZQXResStub*& stub, unsigned long type,
                      int flags) {
    if (url == stored) return 0;
    DropRequest(stub);
    stored = url;
    if (!url.Len()) return 0;
    stored = GenPageURL(url);
    if (!stored.Len()) return 0;
    ZQXResLib* lib = lpEnv->GetEngine()->GetResLib();
    if (!lib) return 0;
    // The library takes the division's two request words as its flags and
    // its priority.
    ZQXResStub* s = lib->LoadRes(stored, this, type, 0, flags, 0);
    if (s) {
        lib->LockRes(s);
        zqxRefAssign(stub, s);
    }
    return 0;
}

int ZQXUIDiv::SetImageURL(const ZQXString& url, unsigned long type, int flags) {
    return Request(url, sImageURL, lpImageStub, type, flags);
}

int ZQXUIDiv::SetFrameURL(const ZQXString& url, unsigned long type, int flags) {
    return Request(url, sFrameURL, lpFrameStub, type, flags);
}

int ZQXUIDiv::SetFrame(const ZQXString& url, const ZQXRect& size, unsigned long type, int flags) {
    if (url == sFrameURL) return 0;
    SetFrameURL(url, type, flags);
    iFrameSize = size;
    return 0;
}

int ZQXUIDiv::OnResLoad(ZQXResStub* stub, unsigned long) {
    if (!stub) return 0;
    if (stub == lpImageStub) {
        ZQXImage* image = zqxResImage(stub);
        if (!image) {
            DropRequest(lpImageStub, 0);
            return 0;
        }
        const int iw = image->Width(), ih = image->Height();
        const ZQXPoint size(iAutoW ? iw : iSize.w, iAutoH ? ih : iSize.h);
        ZQXRef<ZQXUIDiv> hold = zqxProtect(this); // the layout and the callback may run script
        if (size.w != iSize.w || size.h != iSize.h) {
            SetSize(size);
            Layout(nullptr, 1, 2);
        }
        if (JSContext* cx = lpEnv->GetJSCX()) {
            JS::RootedValueArray<2> argv(cx);
            argv[0].setInt32(iw);
            argv[1].setInt32(ih);
            CallScript("onImageLoad", argv);
        }
    } else if (stub == lpFrameStub) {
        if (!zqxResImage(stub)) DropRequest(lpFrameStub, 0);
    }
    return 0;
}

int ZQXUIDiv::OnResError(ZQXResStub* stub, unsigned long) {
    if (!stub || stub != lpImageStub) return 0;
    DropRequest(lpImageStub, 0);
    ZQXRef<ZQXUIDiv> hold = zqxProtect(this); // "onImageError" may drop the division
    CallScript("onImageError", JS::HandleValueArray::empty());
    return 0;
}
