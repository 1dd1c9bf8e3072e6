#include "ZQXFileLoader.h"
#include "ZQXGenResLib.h"
#include "ZQXPictureDecoder.h"
#include "ZQXRef.h"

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
            iLoadingList.Add(fetcher);
        }
    }
    stub->iState = ZQXResStub::STATE_LOADING;
    iLoadingList.Add(stub);
}

int ZQXGenResLib::Update() {
    ++dwUpdates;
    // The stubs queued before this update are taken off the queue first:
    // callbacks may queue more (for the next frame), cancel, or clear.
    std::vector<ZQXRef<ZQXGenResStub>> due;
    iLoadQueue.TakeAll(due);
    const uint32_t clears = dwClears;
    for (size_t i = 0; i < due.size() && clears == dwClears; ++i) {
        ZQXGenResStub* stub = due[i].Get();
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
    due.clear();
    if (clears == dwClears) StepDecodes();
    ++iFrameCount;
    Collect();
    return 0;
}

void ZQXGenResLib::StepDecodes() {
    // The callbacks of a finished picture may start others, cancel or
    // clear: the stubs of this update are taken off the list first.
    std::vector<ZQXRef<ZQXGenResStub>> stepping;
    stepping.swap(iDecoding);
    int64_t budget = ZQXPictureDecoder::kUploadBytesPerFrame;
    const uint32_t clears = dwClears;
    std::vector<ZQXRef<ZQXGenResStub>> waiting;
    for (size_t i = 0; i < stepping.size() && clears == dwClears; ++i)
        if (!stepping[i]->StepDecode(&budget)) waiting.push_back(std::move(stepping[i]));
    if (clears != dwClears) return;
    for (ZQXRef<ZQXGenResStub>& started : iDecoding)
        waiting.push_back(std::move(started));
    iDecoding.swap(waiting);
}

void ZQXGenResLib::Collect() {
    while (ZQXGenResStub* stub = iGCList.First()) {
        if (stub->iGCFrame > iFrameCount) break;
        ZQXRef<ZQXGenResStub> hold = zqxProtect(stub);
        stub->Cancel(nullptr, 0);
        if (ZQXObject* res = stub->lpRes) {
            stub->lpRes = nullptr;
            res->Release();
        }
        stub->iGCMark = ZQXGenResStub::GC_COLLECTED;
        stub->iState = ZQXResStub::STATE_CANCELLED;
        iGCList.Remove(stub);
    }
}
