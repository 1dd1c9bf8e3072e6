#include "ZQXDebug.h"
#include "ZQXFileLoader.h"
#include "ZQXGenFileLoader.h"
#include "ZQXGenResLib.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"

ZQXGenResStub::~ZQXGenResStub() {
    ZQXGenResStub::Free();
    iListeners.Free();
}

void ZQXGenResStub::Free() {
    if (ZQXFileLoaderStub* request = lpFileStub) {
        lpFileStub = nullptr;
        request->Cancel();
    }
    if (ZQXObject* res = lpRes) {
        lpRes = nullptr;
        res->Release();
    }
}

void ZQXGenResStub::AddListener(ZQXResListener* listener, unsigned long param) {
    ZQXResLoadStub request;
    request.lpListener = listener;
    request.dwParam = param;
    request.dwSerial = dwNextSerial++;
    iListeners.AddItem(request);
}

int ZQXGenResStub::Cancel(ZQXResListener* listener, unsigned long param) {
    if (iListeners.Num() > 0) {
        int at = -1;
        for (int i = 0; i < iListeners.Num() && at < 0; ++i)
            if (iListeners[i].lpListener == listener && iListeners[i].dwParam == param) at = i;
        if (at < 0) return 0;
        iListeners.Remove(at, 1);
        if (iListeners.Num() > 0) return 0;
    }
    if (iState == STATE_LOADED) return 0;
    iState = STATE_CANCELLED;
    if (ZQXFileLoaderStub* request = lpFileStub) {
        lpFileStub = nullptr;
        request->Cancel();
    }
    return 0;
}

void ZQXGenResStub::Answer() {
    // Requests made from here on (by the callbacks) wait for the next answer.
    const uint32_t end = dwNextSerial;
    ZQXRef<ZQXGenResStub> hold = zqxProtect(this); // a callback may drop the last outside reference
    while (iListeners.Num() > 0 && int32_t(iListeners[0].dwSerial - end) < 0) {
        const ZQXResLoadStub request = iListeners[0];
        iListeners.Remove(0, 1);
        if (!request.lpListener) continue;
        if (iState == STATE_LOADED)
            request.lpListener->OnResLoad(this, request.dwParam);
        else if (iState == STATE_FAILED)
            request.lpListener->OnResError(this, request.dwParam);
    }
}

void ZQXGenResStub::OnFinish(ZQXFileLoaderStub*) {
    // The listeners answered may drop the last outside reference.
    ZQXRef<ZQXGenResStub> hold = zqxProtect(this);
    Answer();
    if (lpResLib) lpResLib->iLoadingList.RemoveItem(this);
}

int ZQXGenResStub::OnFileError(ZQXFileLoaderStub* request) {
    if (!request || request != lpFileStub) return 0;
    lpFileStub = nullptr;
    // The loader's line names the file; this one names who asked for it.
    if (!sAskedBy.empty()) {
        auto* item = dynamic_cast<ZQXGenFileStubItem*>(request);
        ZQX_DPF(1, "Resource %S cannot be loaded: %S%s", sName,
                item && item->sFailure.Len() ? item->sFailure : ZQXString("the loader failed"), sAskedBy.c_str());
    }
    iState = STATE_FAILED;
    OnFinish(request);
    return 0;
}
