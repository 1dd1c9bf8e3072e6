/*
 * Queues HTTP requests and hands them to workers that stay on the caller's side of Update.
 * Requests in lane 0 run one after another on a single worker; those in any other lane share a
 * pool, where the waiting stubs are chosen by the machine they go to, so one slow server cannot
 * hold the whole pool. Queue only stores a stub, and Update does the rest: it turns host names
 * into machine keys, starts what may start and adjusts the number of workers. iPool and iPoolHosts
 * are parallel lists and must grow and shrink together.
 */
#include "ZQXGenHttpHub.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "PlatformSocket.h"
#include "ZQXDebug.h"
#include "ZQXHttpText.h"
#include "ZQXJSEnding.h"
#include "ZQXURLBound.h"
#include "ZQXLimits.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXShellText.h"
#include "ZQXThread.h"

namespace {

// Steady time, so a change of the system clock neither ends a lookup early nor ages a known name.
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

// nWorkers is also the size the pool returns to in ShrinkWhenIdle and the most workers one machine
// may hold in MayStart. The slow limit is read in seconds and kept in milliseconds to compare with
// BusyMs.
ZQXGenHttpHub::ZQXGenHttpHub(ZQXEngine* engine, int nWorkers)
    : iPoolSize(nWorkers), lpEngine(engine),
      iSlowMs(static_cast<int64_t>(
          ZQXLimits::Number(engine, ZQXLimits::kHttpSlowProperty, ZQXLimits::kHttpSlowSeconds) * 1000)) {
    const int64_t body = ZQXLimits::Bytes(engine, ZQXLimits::kHttpBodyProperty, ZQXLimits::kHttpBodyMiB);
    // Capped while still 64 bits wide: narrowed first, a large configured bound could wrap to a
    // small or negative one.
    iMaxBody = body > ZQXGenHttpHubStub::kMaxBody ? ZQXGenHttpHubStub::kMaxBody : static_cast<int>(body);
    lpWorker = ZQXHttpRequest::Create(engine);
    for (int i = 0; i < nWorkers; ++i)
        AddWorker();
}

// Cancel comes before the workers are released because it still calls lpWorker and each pool
// worker, and tells the listeners of the waiting stubs.
ZQXGenHttpHub::~ZQXGenHttpHub() {
    for (NameLookup& pending : iLookups)
        pending.lookup->Abandon();
    iLookups.clear();
    Cancel();
    if (lpWorker) lpWorker->Release();
    lpWorker = nullptr;
    iPool.RemoveAllItems(0);
    iPoolHosts.clear();
}

// Checks the request and stores it without starting it. A refusal returns null and calls no
// listener. The returned pointer carries no reference of the caller's own, so it is good only as
// long as the queue or a worker keeps the stub.
ZQXGenHttpHubStub* ZQXGenHttpHub::Queue(const ZQXString& url, ZQXHttpHubListener* listener, int value,
                                        unsigned long tag, int lane, unsigned long flags, int kind) {
    if (ZQXURLBound::Refused(url, "request") || ZQXJSEnding::Refused("request to", ZQXHttpUtils::LogSafeURL(url)))
        return nullptr;
    if (GetCount() >= kMaxWaiting) {
        // One line per run of refusals: the flag is cleared when a request next gets past the
        // bound, so a full queue does not flood the log.
        if (!iRefusedLogged) {
            iRefusedLogged = 1;
            ZQX_DPF(4, "HttpHub: %S refused: %d requests already wait, the bound; further requests are refused "
                       "without a line until some have gone%s",
                    ZQXHttpUtils::LogSafeURL(url), kMaxWaiting, ZQXScriptPlace::Suffix().c_str());
        }
        return nullptr;
    }
    iRefusedLogged = 0;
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
        // A name not found here leaves sHostKey empty. MayStart refuses an empty key, so the stub
        // waits in its lane until KeyName fills the key in from a lookup.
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
    if (lane != 0)
        iLane1.Add(stub);
    else
        iLane0.push_back(zqxProtect(stub));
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
    // Setting the path after queueing is in time, since a stub is only started from Update.
    if (stub) stub->sFilePath = path;
    return stub;
}

int ZQXGenHttpHub::Cancel() {
    // A listener's OnHttpCancel may queue again: what it queues is told in
    // turn.
    for (;;) {
        // The stubs are moved to a list of their own before any is cancelled: a listener that
        // queues again changes the lanes, which must not be under iteration then.
        std::vector<ZQXRef<ZQXGenHttpHubStub>> waiting;
        for (ZQXRef<ZQXGenHttpHubStub>& stub : iLane0)
            waiting.push_back(std::move(stub));
        iLane0.clear();
        for (ZQXRef<ZQXGenHttpHubStub>& stub : iLane1.TakeAll())
            waiting.push_back(std::move(stub));
        if (waiting.empty()) break;
        for (ZQXRef<ZQXGenHttpHubStub>& stub : waiting)
            stub->Cancel();
    }
    if (lpWorker) lpWorker->CancelRequest();
    for (int i = 0; i < iPool.Num(); ++i)
        static_cast<ZQXHttpRequest*>(iPool[i])->CancelRequest();
    return 0;
}

// Replaces the ticket that Queue issued for the stub.
void ZQXGenHttpHub::SetRequestTicket(ZQXHttpHubStub* stub, const ZQXPageTicket& ticket) {
    // Every stub this hub hands out is its own kind.
    if (stub) static_cast<ZQXGenHttpHubStub*>(stub)->iReach = ticket;
}

// Counts waiting stubs only. Those already given to a worker are not in the lanes any more, which
// is why IsBusy asks the workers too.
int ZQXGenHttpHub::GetCount() {
    return static_cast<int>(iLane0.size()) + iLane1.Num();
}

int ZQXGenHttpHub::IsBusy() {
    if (lpWorker && lpWorker->IsBusy()) return 1;
    for (int i = 0; i < iPool.Num(); ++i)
        if (static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy()) return 1;
    return GetCount() != 0 ? 1 : 0;
}

// For a host name this gives the name itself and not the machine found by a lookup, so it can
// differ from the sHostKey of a stub for the same URL.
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
        // An IPv4 address mapped into IPv6 is cut to its last four bytes, so it compares equal to
        // the plain form of the same address.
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
    // Written from the bytes, not taken from TextAt, so a mapped address and its plain form give
    // the same text.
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

// Collects the lookups that have ended or run past kNameLookupMs and gives their result to the
// stubs waiting on that name. The index moves on only past a lookup still pending, because erasing
// an entry brings the next one to the same place.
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
        // Makes room before the insert, so the table stays within kMaxKnownNames.
        if (iKnownNames.size() >= kMaxKnownNames) {
            auto oldest = iKnownNames.begin();
            for (auto at = iKnownNames.begin(); at != iKnownNames.end(); ++at)
                if (at->second.atMs < oldest->second.atMs) oldest = at;
            iKnownNames.erase(oldest);
        }
        // A failed or late lookup is recorded too, with the name as its own machine, so a name
        // that does not resolve is not looked up anew on each Update.
        iKnownNames[pending.name] = KnownName{machine, now};
        // pending refers into iLookups, so its name must be used before the erase below.
        iLane1.KeyName(pending.name, ZQXFromUtf8(machine));
        iLookups.erase(iLookups.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Starts lookups for waiting names until kMaxNameLookups are under way or NextName has no more to
// give. A name answered from the table takes none of those places.
void ZQXGenHttpHub::KeyWaitingStubs() {
    const int64_t now = NowMs();
    std::string name;
    while (static_cast<int>(iLookups.size()) < kMaxNameLookups && iLane1.NextName(name)) {
        const auto known = iKnownNames.find(name);
        if (known != iKnownNames.end() && now - known->second.atMs < kNameKeepMs) {
            iLane1.KeyName(name, ZQXFromUtf8(known->second.machine));
            continue;
        }
        if (known != iKnownNames.end()) iKnownNames.erase(known); // grown old: looked up again
        PlatformResolution* lookup = PlatformResolution::Start(name.c_str());
        if (lookup)
            iLookups.push_back(NameLookup{name, lookup, now});
        else
            iLane1.KeyName(name, ZQXFromUtf8(name)); // no thread for a lookup: the name stands for itself
    }
}

// Counts the busy pool workers on one machine, or all busy ones when host is empty. An idle worker
// keeps the key of its last request, so IsBusy has to be asked before the key means anything.
int ZQXGenHttpHub::Holding(const ZQXString& host) const {
    int n = 0;
    for (int i = 0; i < iPool.Num(); ++i)
        if (static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy() && (host.Len() == 0 || iPoolHosts[i] == host)) ++n;
    return n;
}

// A machine with no worker may always have one. A further one needs both limits: with iPoolSize 4,
// a machine holding 3 may get a fourth if fewer than kMaxSharedWorkers are busy in all, and one
// holding 4 must wait.
bool ZQXGenHttpHub::MayStart(const ZQXString& host) const {
    if (host.Len() == 0) return false; // its machine is not known yet
    const int held = Holding(host);
    return held == 0 || (held < iPoolSize && Holding(ZQXString()) < kMaxSharedWorkers);
}

// Starts at most one stub, skipping cancelled ones. Update calls it only when lpWorker exists and
// is idle.
void ZQXGenHttpHub::Dispatch() {
    while (!iLane0.empty()) {
        // DoRequest's listener call may touch the lane: the stub is held here.
        ZQXRef<ZQXGenHttpHubStub> stub = std::move(iLane0.front());
        iLane0.pop_front();
        // A stub cancelled while queued never reaches a worker.
        if (stub->GetState() == ZQXGenHttpHubStub::STATE_CANCELLED) continue;
        lpWorker->DoRequest(stub.Get());
        return;
    }
}

void ZQXGenHttpHub::DispatchPool(int i) {
    // DoRequest's listener call may touch the lane: the stub is held here.
    ZQXRef<ZQXGenHttpHubStub> stub = iLane1.Take([this](const ZQXString& host) { return MayStart(host); });
    if (!stub) return;
    // Written before DoRequest, so that Holding counts this worker for the right machine as soon
    // as it is busy, even from within the listener's call.
    iPoolHosts[i] = stub->sHostKey;
    static_cast<ZQXHttpRequest*>(iPool[i])->DoRequest(stub.Get());
}

// The pool keeps the worker after the Release here. The empty key added below keeps index i
// meaning the same worker in both lists.
void ZQXGenHttpHub::AddWorker() {
    ZQXHttpRequest* worker = ZQXHttpRequest::Create(lpEngine);
    iPool.AddItem(worker);
    worker->Release();
    iPoolHosts.emplace_back();
}

// Adds at most one worker per Update, and only when each one has been busy for iSlowMs or longer:
// a single idle or recently started worker is reason to wait.
void ZQXGenHttpHub::GrowForWaitingWork() {
    if (iPool.Num() >= kMaxSharedWorkers) return;
    for (int i = 0; i < iPool.Num(); ++i) {
        auto* worker = static_cast<ZQXHttpRequest*>(iPool[i]);
        if (!worker->IsBusy() || worker->BusyMs() < iSlowMs) return;
    }
    // Without this a worker would be added for stubs that the limits in MayStart hold back anyway.
    if (!iLane1.Waits([this](const ZQXString& host) { return MayStart(host); })) return;
    ZQX_DPF(4, "HttpHub: every pool worker is held by a slow server: %d workers now", iPool.Num() + 1);
    AddWorker();
}

// Gives a worker of its own to each waiting machine that holds none, up to kMaxPoolWorkers,
// without waiting for iSlowMs. It acts only while all pool workers are busy; if a request ends at
// once inside DoRequest, its worker is idle and the loop stops. With workers in the pool, a stub
// without a key is not taken, since Holding of an empty key counts them all.
void ZQXGenHttpHub::StartWaitingHosts() {
    for (;;) {
        if (iPool.Num() >= kMaxPoolWorkers || Holding(ZQXString()) < iPool.Num()) return; // full, or one is idle
        // DoRequest's listener call may touch the lane: the stub is held here.
        ZQXRef<ZQXGenHttpHubStub> stub = iLane1.Take([this](const ZQXString& host) { return Holding(host) == 0; });
        if (!stub) return;
        ZQX_DPF(4, "HttpHub: %S waits while other hosts hold the pool: %d workers now",
                ZQXHttpUtils::LogSafeURL(stub->sURL), iPool.Num() + 1);
        AddWorker();
        iPoolHosts.back() = stub->sHostKey;
        static_cast<ZQXHttpRequest*>(iPool[iPool.Num() - 1])->DoRequest(stub.Get());
    }
}

// Goes from the back, so a removal shifts only entries already looked at. The first iPoolSize
// places are left alone, and a busy worker beyond them stays until a later Update finds it idle.
void ZQXGenHttpHub::ShrinkWhenIdle() {
    for (int i = iPool.Num() - 1; i >= iPoolSize; --i)
        if (!static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy()) {
            iPool.RemoveItemAt(i);
            iPoolHosts.erase(iPoolHosts.begin() + i);
        }
}

// The order matters: names get their keys before the lanes are searched, a worker added by
// GrowForWaitingWork is filled by the loop in the same call, and StartWaitingHosts sees only what
// that loop left waiting.
int ZQXGenHttpHub::Update() {
    FinishLookups();
    KeyWaitingStubs();
    GrowForWaitingWork();
    if (lpWorker && !lpWorker->IsBusy()) Dispatch();
    for (int i = 0; i < iPool.Num(); ++i)
        if (!static_cast<ZQXHttpRequest*>(iPool[i])->IsBusy()) DispatchPool(i);
    StartWaitingHosts();
    // A grown worker still idle here found nothing it may take.
    ShrinkWhenIdle();
    return 0;
}
