#include "ZQXFileLoader.h"
#include "ZQXGenResLib.h"

void ZQXGenResLib::StartLoad(ZQXGenResStub* stub) {
    ZQXGenResStub* fetcher = stub;
    if (stub->sPackage.Len() > 0) {
        // An entry waits for its package to deliver it again.
        fetcher = Find(stub->sPackage);
        if (fetcher && fetcher->iState != ZQXResStub::STATE_LOADED &&
            fetcher->iState != ZQXResStub::STATE_CANCELLED && fetcher->iState != ZQXResStub::STATE_FAILED)
            fetcher = nullptr;
    }
    if (fetcher && lpFileLoader) {
        if (fetcher->lpFileStub) fetcher->lpFileStub->Cancel();
        fetcher->lpFileStub = lpFileLoader->LoadFile(fetcher->sName, fetcher->dwLoadFlags, fetcher->iVersion,
                                                     kHubNumber, fetcher);
        if (fetcher != stub) {
            fetcher->iState = ZQXResStub::STATE_LOADING;
            if (iLoadingList.IndexOf(fetcher) < 0) iLoadingList.AddItem(fetcher);
        }
    }
    stub->iState = ZQXResStub::STATE_LOADING;
    if (iLoadingList.IndexOf(stub) < 0) iLoadingList.AddItem(stub);
}

int ZQXGenResLib::Update() {
    // The stubs queued before this update are taken off the queue first:
    // callbacks may queue more (for the next frame), cancel, or clear.
    const int n = iLoadQueue.Num();
    ZQXVector due;
    for (int i = 0; i < n; ++i)
        due.AddItem(iLoadQueue[i]);
    for (int i = 0; i < n; ++i)
        iLoadQueue.RemoveItemAt(0);
    const uint32_t clears = dwClears;
    for (int i = 0; i < due.Num() && clears == dwClears; ++i) {
        auto* stub = static_cast<ZQXGenResStub*>(due[i]);
        switch (stub->iState) {
        case ZQXResStub::STATE_LOADED:
        case ZQXResStub::STATE_FAILED:
            stub->Answer();
            break;
        case ZQXResStub::STATE_QUEUED:
            StartLoad(stub);
            break;
        default:
            break;
        }
    }
    due.RemoveAllItems(0);
    ++iFrameCount;
    Collect();
    return 0;
}

void ZQXGenResLib::Collect() {
    while (iGCList.Num() > 0) {
        auto* stub = static_cast<ZQXGenResStub*>(iGCList[0]);
        if (stub->iGCFrame > iFrameCount) break;
        stub->Cancel(nullptr, 0);
        if (ZQXObject* res = stub->lpRes) {
            stub->lpRes = nullptr;
            res->Release();
        }
        stub->iGCMark = ZQXGenResStub::GC_COLLECTED;
        stub->iState = ZQXResStub::STATE_CANCELLED;
        iGCList.RemoveItemAt(0);
    }
}
