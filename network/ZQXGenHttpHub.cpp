#include "ZQXGenHttpHub.h"

#include "ZQXDebug.h"
#include "ZQXLimits.h"
#include "ZQXRef.h"
#include "ZQXThread.h"

void ZQXHttpRequest::WaitForTurn(int ms) {
    ZQXThread::After(ms);
}

ZQXGenHttpHub::ZQXGenHttpHub(ZQXEngine* engine, int nWorkers)
    : iPoolSize(nWorkers), lpEngine(engine),
      iSlowMs(static_cast<int64_t>(
          ZQXLimits::Number(engine, ZQXLimits::kHttpSlowProperty, ZQXLimits::kHttpSlowSeconds) * 1000)) {
    const int64_t body = ZQXLimits::Bytes(engine, ZQXLimits::kHttpBodyProperty, ZQXLimits::kHttpBodyMiB);
    iMaxBody = body > ZQXGenHttpHubStub::kMaxBody ? ZQXGenHttpHubStub::kMaxBody : static_cast<int>(body);
    lpWorker = ZQXHttpRequest::Create(engine);
    for (int i = 0; i < nWorkers; ++i) {
        ZQXHttpRequest* worker = ZQXHttpRequest::Create(engine);
        iPool.AddItem(worker);
        worker->Release();
    }
}

ZQXGenHttpHub::~ZQXGenHttpHub() {
    Cancel();
    if (lpWorker) lpWorker->Release();
    lpWorker = nullptr;
    iPool.RemoveAllItems(0);
    iLane0.RemoveAllItems(0);
    iLane1.RemoveAllItems(0);
}

ZQXGenHttpHubStub* ZQXGenHttpHub::Queue(const ZQXString& url, ZQXHttpHubListener* listener, int value,
                                        unsigned long tag, int lane, unsigned long flags, int kind) {
    ZQXGenHttpHubStub* stub = ZQXGenHttpHubStub::Create();
    stub->sURL = url;
    stub->lpListener = listener;
    stub->iValue = value;
    stub->dwTag = tag;
    stub->dwFlags = flags;
    stub->iKind = kind;
    stub->iMaxBody = iMaxBody;
    (lane != 0 ? iLane1 : iLane0).AddItem(stub);
    stub->Release(); // the queue holds the only reference now
    return stub;
}

ZQXHttpHubStub* ZQXGenHttpHub::Request(const ZQXString& url, ZQXHttpHubListener* listener, int value,
                                       unsigned long tag, int lane, unsigned long flags) {
    return Queue(url, listener, value, tag, lane, flags, 0);
}

ZQXHttpHubStub* ZQXGenHttpHub::RequestDetailed(const ZQXString& url, ZQXHttpHubListener* listener, int value,
                                               unsigned long tag, int lane, unsigned long flags) {
    return Queue(url, listener, value, tag, lane, flags, 1);
}

ZQXHttpHubStub* ZQXGenHttpHub::RequestToFile(const ZQXString& url, const ZQXString& path,
                                             ZQXHttpHubListener* listener, int value, unsigned long tag,
                                             int lane, unsigned long flags) {
    ZQXGenHttpHubStub* stub = Queue(url, listener, value, tag, lane, flags, 0);
    stub->sFilePath = path;
    return stub;
}

int ZQXGenHttpHub::Cancel() {
    for (ZQXVector* lane : {&iLane0, &iLane1}) {
        // A listener's OnHttpCancel may queue again: walk by index and empty
        // the lane only once every stub has been told.
        for (int i = 0; i < lane->Num(); ++i)
            static_cast<ZQXGenHttpHubStub*>((*lane)[i])->Cancel();
        lane->RemoveAllItems(1);
    }
    if (lpWorker) lpWorker->CancelRequest();
    for (int i = 0; i < iPool.Num(); ++i)
        static_cast<ZQXHttpRequest*>(iPool[i])->CancelRequest();
    return 0;
}

int ZQXGenHttpHub::GetCount() {
    return iLane0.Num() + iLane1.Num();
}

int ZQXGenHttpHub::IsBusy() {
    if (lpWorker && lpWorker->IsBusy()) return 1;
    for (int i = 0; i < iPool.Num(); ++i)
        if (static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy()) return 1;
    return GetCount() != 0 ? 1 : 0;
}

void ZQXGenHttpHub::Dispatch(ZQXVector& lane, ZQXHttpRequest* worker) {
    while (lane.Num() > 0) {
        auto* stub = static_cast<ZQXGenHttpHubStub*>(lane[0]);
        // A stub cancelled while queued never reaches a worker.
        if (stub->GetState() == ZQXGenHttpHubStub::STATE_CANCELLED) {
            lane.RemoveItemAt(0);
            continue;
        }
        ZQXRef<ZQXGenHttpHubStub> hold = zqxProtect(stub); // DoRequest's listener call may touch the lane
        lane.RemoveItemAt(0);
        worker->DoRequest(stub);
        return;
    }
}

void ZQXGenHttpHub::GrowForWaitingWork() {
    if (iLane1.Num() == 0 || iPool.Num() >= kMaxPoolWorkers) return;
    for (int i = 0; i < iPool.Num(); ++i) {
        auto* worker = static_cast<ZQXHttpRequest*>(iPool[i]);
        if (!worker->IsBusy() || worker->BusyMs() < iSlowMs) return;
    }
    ZQX_DPF(4, "HttpHub: every pool worker is held by a slow server: %d workers now", iPool.Num() + 1);
    ZQXHttpRequest* worker = ZQXHttpRequest::Create(lpEngine);
    iPool.AddItem(worker);
    worker->Release();
}

void ZQXGenHttpHub::ShrinkWhenIdle() {
    if (iLane1.Num() != 0) return;
    for (int i = iPool.Num() - 1; i >= iPoolSize; --i)
        if (!static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy()) iPool.RemoveItemAt(i);
}

int ZQXGenHttpHub::Update() {
    GrowForWaitingWork();
    ShrinkWhenIdle();
    if (lpWorker && !lpWorker->IsBusy()) Dispatch(iLane0, lpWorker);
    for (int i = 0; i < iPool.Num(); ++i) {
        auto* worker = static_cast<ZQXHttpRequest*>(iPool[i]);
        if (!worker->IsBusy()) Dispatch(iLane1, worker);
    }
    return 0;
}
