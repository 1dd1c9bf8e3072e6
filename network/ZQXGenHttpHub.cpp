#include "ZQXGenHttpHub.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "PlatformSocket.h"
#include "ZQXDebug.h"
#include "ZQXHttpText.h"
#include "ZQXLimits.h"
#include "ZQXRef.h"
#include "ZQXShellText.h"
#include "ZQXThread.h"

namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The URL's host, lower case, without an IPv6 literal's brackets; whether
// it is a numeric address.
std::string HostOf(const ZQXString& url, PlatformAddresses& numeric) {
    ZQXHttpText::URLParts parts;
    ZQXHttpText::SplitURL(url, parts);
    const std::string host = ZQXToUtf8(parts.Machine().ToLowerCase());
    numeric.AddNumeric(host.c_str());
    return host;
}

} // namespace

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
    for (int i = 0; i < nWorkers; ++i)
        AddWorker();
}

ZQXGenHttpHub::~ZQXGenHttpHub() {
    for (NameLookup& pending : iLookups)
        pending.lookup->Abandon();
    iLookups.clear();
    Cancel();
    if (lpWorker) lpWorker->Release();
    lpWorker = nullptr;
    iPool.RemoveAllItems(0);
    iPoolHosts.clear();
    iLane0.RemoveAllItems(0);
    iLane1.RemoveAllItems(0);
}

ZQXGenHttpHubStub* ZQXGenHttpHub::Queue(const ZQXString& url, ZQXHttpHubListener* listener, int value,
                                        unsigned long tag, int lane, unsigned long flags, int kind) {
    ZQXGenHttpHubStub* stub = ZQXGenHttpHubStub::Create();
    stub->sURL = url;
    PlatformAddresses numeric;
    const std::string host = HostOf(url, numeric);
    stub->sHostName = ZQXFromUtf8(host);
    if (numeric.Count() > 0) {
        stub->sHostKey = ZQXFromUtf8(MachineOf(numeric));
    } else if (host.empty()) {
        stub->sHostKey = ZQX_T("(no host)"); // nothing to look up: the request fails as it starts
    } else {
        const auto known = iKnownNames.find(host);
        if (known != iKnownNames.end()) stub->sHostKey = ZQXFromUtf8(known->second.machine);
    }
    stub->iReach = iReach.Issue();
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

void ZQXGenHttpHub::SetRequestTicket(ZQXHttpHubStub* stub, const ZQXPageTicket& ticket) {
    // Every stub this hub hands out is its own kind.
    if (stub) static_cast<ZQXGenHttpHubStub*>(stub)->iReach = ticket;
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

ZQXString ZQXGenHttpHub::HostKey(const ZQXString& url) {
    PlatformAddresses numeric;
    const std::string host = HostOf(url, numeric);
    return ZQXFromUtf8(numeric.Count() > 0 ? MachineOf(numeric) : host);
}

std::string ZQXGenHttpHub::MachineOf(const PlatformAddresses& addrs) {
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    unsigned char best[16];
    int bestLength = 0;
    for (int i = 0; i < addrs.Count(); ++i) {
        unsigned char bytes[16];
        int length = addrs.BytesAt(i, bytes);
        if (length == 16 && memcmp(bytes, kMapped, 12) == 0) {
            memmove(bytes, bytes + 12, 4);
            length = 4;
        }
        const bool better = bestLength == 0 || length < bestLength ||
                            (length == bestLength && memcmp(bytes, best, length) < 0);
        if (better) {
            memcpy(best, bytes, length);
            bestLength = length;
        }
    }
    if (bestLength == 4) {
        char text[16];
        snprintf(text, sizeof text, "%u.%u.%u.%u", best[0], best[1], best[2], best[3]);
        return text;
    }
    for (int i = 0; i < addrs.Count(); ++i) {
        unsigned char bytes[16];
        if (addrs.BytesAt(i, bytes) == bestLength && memcmp(bytes, best, bestLength) == 0) return addrs.TextAt(i);
    }
    return std::string();
}

void ZQXGenHttpHub::FinishLookups() {
    const int64_t now = NowMs();
    for (size_t i = 0; i < iLookups.size();) {
        NameLookup& pending = iLookups[i];
        PlatformAddresses addrs;
        const int status = pending.lookup->Poll(addrs);
        if (status == 0 && now - pending.startMs < kNameLookupMs) {
            ++i;
            continue;
        }
        // A name that does not resolve, or not soon, stands for itself: its
        // worker's own lookup tells the rest.
        const std::string machine = status == 1 && addrs.Count() > 0 ? MachineOf(addrs) : pending.name;
        pending.lookup->Abandon();
        if (iKnownNames.size() >= kMaxKnownNames) {
            auto oldest = iKnownNames.begin();
            for (auto at = iKnownNames.begin(); at != iKnownNames.end(); ++at)
                if (at->second.atMs < oldest->second.atMs) oldest = at;
            iKnownNames.erase(oldest);
        }
        iKnownNames[pending.name] = KnownName{machine, now};
        iLookups.erase(iLookups.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void ZQXGenHttpHub::KeyWaitingStubs() {
    const int64_t now = NowMs();
    for (int at = 0; at < iLane1.Num(); ++at) {
        auto* stub = static_cast<ZQXGenHttpHubStub*>(iLane1[at]);
        if (stub->sHostKey.Len() > 0 || stub->GetState() == ZQXGenHttpHubStub::STATE_CANCELLED) continue;
        const std::string name = ZQXToUtf8(stub->sHostName);
        const auto known = iKnownNames.find(name);
        if (known != iKnownNames.end() && now - known->second.atMs < kNameKeepMs) {
            stub->sHostKey = ZQXFromUtf8(known->second.machine);
            continue;
        }
        bool looking = false;
        for (const NameLookup& pending : iLookups)
            looking = looking || pending.name == name;
        if (looking || static_cast<int>(iLookups.size()) >= kMaxNameLookups) continue;
        if (known != iKnownNames.end()) iKnownNames.erase(known); // grown old: looked up again
        PlatformResolution* lookup = PlatformResolution::Start(name.c_str());
        if (lookup)
            iLookups.push_back(NameLookup{name, lookup, now});
        else
            stub->sHostKey = stub->sHostName; // no thread for a lookup: the name stands for itself
    }
}

int ZQXGenHttpHub::Holding(const ZQXString& host) const {
    int n = 0;
    for (int i = 0; i < iPool.Num(); ++i)
        if (static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy() && (host.Len() == 0 || iPoolHosts[i] == host)) ++n;
    return n;
}

bool ZQXGenHttpHub::MayStart(const ZQXString& host) const {
    if (host.Len() == 0) return false; // its machine is not known yet
    const int held = Holding(host);
    return held == 0 || (held < iPoolSize && Holding(ZQXString()) < kMaxSharedWorkers);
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

void ZQXGenHttpHub::DispatchPool(int i) {
    for (int at = 0; at < iLane1.Num();) {
        auto* stub = static_cast<ZQXGenHttpHubStub*>(iLane1[at]);
        if (stub->GetState() == ZQXGenHttpHubStub::STATE_CANCELLED) {
            iLane1.RemoveItemAt(at);
            continue;
        }
        if (!MayStart(stub->sHostKey)) {
            ++at;
            continue;
        }
        ZQXRef<ZQXGenHttpHubStub> hold = zqxProtect(stub); // DoRequest's listener call may touch the lane
        iLane1.RemoveItemAt(at);
        iPoolHosts[i] = stub->sHostKey;
        static_cast<ZQXHttpRequest*>(iPool[i])->DoRequest(stub);
        return;
    }
}

void ZQXGenHttpHub::AddWorker() {
    ZQXHttpRequest* worker = ZQXHttpRequest::Create(lpEngine);
    iPool.AddItem(worker);
    worker->Release();
    iPoolHosts.emplace_back();
}

void ZQXGenHttpHub::GrowForWaitingWork() {
    if (iPool.Num() >= kMaxSharedWorkers) return;
    for (int i = 0; i < iPool.Num(); ++i) {
        auto* worker = static_cast<ZQXHttpRequest*>(iPool[i]);
        if (!worker->IsBusy() || worker->BusyMs() < iSlowMs) return;
    }
    bool waiting = false;
    for (int at = 0; at < iLane1.Num() && !waiting; ++at) {
        auto* stub = static_cast<ZQXGenHttpHubStub*>(iLane1[at]);
        waiting = stub->GetState() != ZQXGenHttpHubStub::STATE_CANCELLED && MayStart(stub->sHostKey);
    }
    if (!waiting) return;
    ZQX_DPF(4, "HttpHub: every pool worker is held by a slow server: %d workers now", iPool.Num() + 1);
    AddWorker();
}

void ZQXGenHttpHub::StartWaitingHosts() {
    for (;;) {
        if (iPool.Num() >= kMaxPoolWorkers || Holding(ZQXString()) < iPool.Num()) return; // full, or one is idle
        int found = -1;
        for (int at = 0; at < iLane1.Num() && found < 0; ++at) {
            auto* stub = static_cast<ZQXGenHttpHubStub*>(iLane1[at]);
            if (stub->GetState() != ZQXGenHttpHubStub::STATE_CANCELLED && stub->sHostKey.Len() > 0 &&
                Holding(stub->sHostKey) == 0)
                found = at;
        }
        if (found < 0) return;
        auto* stub = static_cast<ZQXGenHttpHubStub*>(iLane1[found]);
        ZQX_DPF(4, "HttpHub: %S waits while other hosts hold the pool: %d workers now",
                ZQXHttpUtils::LogSafeURL(stub->sURL), iPool.Num() + 1);
        AddWorker();
        ZQXRef<ZQXGenHttpHubStub> hold = zqxProtect(stub); // DoRequest's listener call may touch the lane
        iLane1.RemoveItemAt(found);
        iPoolHosts.back() = stub->sHostKey;
        static_cast<ZQXHttpRequest*>(iPool[iPool.Num() - 1])->DoRequest(stub);
    }
}

void ZQXGenHttpHub::ShrinkWhenIdle() {
    for (int i = iPool.Num() - 1; i >= iPoolSize; --i)
        if (!static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy()) {
            iPool.RemoveItemAt(i);
            iPoolHosts.erase(iPoolHosts.begin() + i);
        }
}

int ZQXGenHttpHub::Update() {
    FinishLookups();
    KeyWaitingStubs();
    GrowForWaitingWork();
    if (lpWorker && !lpWorker->IsBusy()) Dispatch(iLane0, lpWorker);
    for (int i = 0; i < iPool.Num(); ++i)
        if (!static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy()) DispatchPool(i);
    StartWaitingHosts();
    // A grown worker still idle here found nothing it may take.
    ShrinkWhenIdle();
    return 0;
}
