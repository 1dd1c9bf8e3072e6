/*
 * Carries one file request through its HTTP transfer. The item holds a reference to its stub while
 * the transfer runs, adds the request's data or cache condition on opening, and on success or
 * failure hands itself to the loader, which delivers the bytes or an error. Each ending forgets
 * the stub and sets bDone, by which the loader's sweep knows that the item can be recycled.
 */
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXGenHttpHub.h"
#include "ZQXRef.h"

void ZQXGenFileStubItem::Reset() {
    sURL.Empty();
    sSavePath.Empty();
    sType.Empty();
    lpListener = nullptr;
    dwFlags = 0;
    iVersion = 0;
    iHubNumber = 0;
    ForgetHttpStub(lpHttpStub);
    bCancelled = 0;
    bDone = 0;
    iModified.SetTimer(0);
    sCacheFile.Empty();
    iPostData.Reset();
    sFailure.Empty();
}

void ZQXGenFileStubItem::HoldHttpStub(ZQXHttpHubStub* stub) {
    zqxRefAssign(lpHttpStub, stub);
}

void ZQXGenFileStubItem::ForgetHttpStub(ZQXHttpHubStub* stub) {
    // Only the stub now held is released, so a second call for the same stub does nothing. Cancel
    // relies on this when OnHttpCancel has already forgotten it.
    if (!stub || stub != lpHttpStub) return;
    lpHttpStub = nullptr;
    stub->Release();
}

int ZQXGenFileStubItem::Cancel() {
    bCancelled = 1;
    // Cleared before the stub is cancelled, so that no callback reaches the listener from here on.
    lpListener = nullptr;
    if (ZQXHttpHubStub* stub = lpHttpStub) {
        // The stub answers with OnHttpCancel, which forgets it; keep it
        // alive until the call has returned.
        ZQXRef<ZQXHttpHubStub> stubHold = zqxProtect(stub);
        stub->Cancel();
        ForgetHttpStub(stub);
    }
    return 0;
}

int ZQXGenFileStubItem::OnHttpOpen(ZQXHttpHubStub* stub) {
    // A request with post data goes out without the cache condition. The data is dropped once
    // handed to the stub.
    if (iPostData.iBufSize > 0) {
        stub->SetRequestMethod(ZQX_T("POST"));
        stub->SetSendDataBuf(iPostData);
        iPostData.Reset();
    } else if (sCacheFile.Len() > 0) {
        // Sent even without a copy (the time 0): the server then answers 200.
        stub->AddRequestHeader(ZQX_T("If-Modified-Since"), iModified.ToString());
    }
    return 0;
}

int ZQXGenFileStubItem::OnHttpDownload(ZQXHttpHubStub*) {
    return 0;
}

int ZQXGenFileStubItem::OnHttpDone(ZQXHttpHubStub* stub) {
    ZQX_DPF(4, "OnHttpDownload: %s", ZQXHttpUtils::LogSafeURL(sURL));
    ZQXRef<ZQXHttpHubStub> stubHold = zqxProtect(stub); // read after it is forgotten
    ForgetHttpStub(stub);
    bDone = 1;
    const int status = stub->GetStatusCode();
    // 304 lies in the redirect range but means "not modified", so it is left to the stored copy.
    if (status >= 300 && status < 400 && status != 304) {
        // Followed, a redirect could lead a page's load to another host or
        // scheme than it named.
        ZQXString to;
        stub->GetResponseHeader(ZQX_T("Location"), to);
        const ZQXString shown = ZQXHttpUtils::LogSafeURL(to).Left(256);
        sFailure.Format(ZQX_T("the server answered with a redirect (HTTP %d to %s), which file loads do not follow"),
                        status, *shown);
    } else if (status != 200 && status != 304) {
        sFailure.Format(ZQX_T("HTTP status %d"), status);
    }
    ZQXDataBuf body;
    // A 200 whose body cannot be read is treated like other answers without usable bytes: the
    // stored copy is tried.
    if (status == 200 && stub->ReadAllData(body) == 0)
        lpLoader->StoreDownload(this, stub, body);
    else
        lpLoader->ServeAfterAnswer(this, status);
    return 0;
}

int ZQXGenFileStubItem::OnHttpError(ZQXHttpHubStub* stub) {
    auto* gen = dynamic_cast<ZQXGenHttpHubStub*>(stub);
    // The loader passes null when no stub was made; the cast then gives null too, and the fixed
    // text is used. It is set before the loader runs, because Fail keeps a reason already there.
    sFailure = ZQXString(gen ? gen->FailureReason() : "no HTTP client takes the request");
    ForgetHttpStub(stub);
    bDone = 1;
    lpLoader->ServeAfterFailure(this);
    return 0;
}

int ZQXGenFileStubItem::OnHttpCancel(ZQXHttpHubStub* stub) {
    ForgetHttpStub(stub);
    bDone = 1;
    return 0;
}
