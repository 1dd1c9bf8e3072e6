#include "ZQXDebug.h"
#include "ZQXFileLoader.h"
#include "ZQXGenFileLoader.h"
#include "ZQXGenResLib.h"
#include "ZQXHttpHubStub.h"
#include "ZQXImage.h"
#include "ZQXPictureDecoder.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"

ZQXGenResStub::~ZQXGenResStub() {
    ZQXGenResStub::Free();
}

void ZQXGenResStub::Free() {
    StopDecode();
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
    // A request without a listener calls nobody: one waiting is as good as
    // a million (a page's lockRes of one name in a loop).
    if (!listener && iRequests.Has(nullptr, param)) return;
    iRequests.Add(listener, param);
}

int ZQXGenResStub::Cancel(ZQXResListener* listener, unsigned long param) {
    if (iRequests.Num() > 0) {
        if (!iRequests.Withdraw(listener, param)) return 0;
        if (iRequests.Num() > 0) return 0;
    }
    StopUnlessLoaded();
    return 0;
}

void ZQXGenResStub::CancelAll(ZQXResListener* listener) {
    const int before = iRequests.Num();
    iRequests.WithdrawAll(listener);
    if (iRequests.Num() == 0 && before > 0) StopUnlessLoaded();
}

void ZQXGenResStub::StopUnlessLoaded() {
    if (iState == STATE_LOADED || bRefused) return;
    iState = STATE_CANCELLED;
    StopDecode();
    if (ZQXFileLoaderStub* request = lpFileStub) {
        lpFileStub = nullptr;
        request->Cancel();
    }
}

void ZQXGenResStub::Answer() {
    // Requests made from here on (by the callbacks) wait for the next answer.
    const uint32_t end = iRequests.NextSerial();
    ZQXRef<ZQXGenResStub> hold = zqxProtect(this); // a callback may drop the last outside reference
    ZQXResLoadStub request;
    while (iRequests.TakeBefore(end, request)) {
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
    if (lpResLib) lpResLib->iLoadingList.Remove(this);
}

int ZQXGenResStub::OnFileError(ZQXFileLoaderStub* request) {
    if (!request || request != lpFileStub) return 0;
    lpFileStub = nullptr;
    // The loader's line names the file; this one names who asked for it.
    if (!sAskedBy.empty()) {
        auto* item = dynamic_cast<ZQXGenFileStubItem*>(request);
        // A name is a URL: its session values and query stay out of the log.
        ZQX_DPF(1, "Resource %S cannot be loaded: %S%s", ZQXHttpUtils::LogSafeURL(sName).Left(256),
                item && item->sFailure.Len() ? item->sFailure : ZQXString("the loader failed"),
                sAskedBy.c_str());
    }
    iState = STATE_FAILED;
    OnFinish(request);
    return 0;
}
