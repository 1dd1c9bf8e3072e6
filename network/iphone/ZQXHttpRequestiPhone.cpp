/*
 * Runs one HTTP request at a time on a worker thread that does the socket work, while the stub and
 * its listener are served on the engine thread. DoRequest places a stub, HttpThreadProc finds it,
 * and Serve takes it through lookup, connect, TLS, sending and receiving. HandOver gives iBuffer
 * and iCount to Update, which reads the stub's state to know whether to fill the buffer or parse
 * it, then lets the worker go on. CancelRequest ends a request by raising iGeneration, without
 * waiting for the worker. Free must run before Releasei, since only Free joins the thread.
 */
#include "ZQXHttpRequestiPhone.h"

#include <chrono>
#include <string>

#include "PlatformSocket.h"
#include "ZQXDebug.h"
#include "ZQXHttpInflate.h"
#include "ZQXLimits.h"
#include "ZQXRef.h"
#include "ZQXShellText.h"
#include "ZQXTextKit.h"

namespace {

// The steady clock never jumps when the wall clock is set, so the idle, rate and deadline limits
// measure elapsed time only.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

ZQXHttpRequest* ZQXHttpRequest::Create(ZQXEngine* engine) {
    return new ZQXHttpRequestiPhone(engine);
}

// The limits are fixed for the worker's life and kept in milliseconds: a limit of 30 seconds
// becomes 30000.
ZQXHttpRequestiPhone::ZQXHttpRequestiPhone(ZQXEngine* engine)
    : lpEngine(engine),
      iIdleMs(static_cast<int64_t>(
          ZQXLimits::Number(engine, ZQXLimits::kHttpIdleProperty, ZQXLimits::kHttpIdleSeconds) * 1000)),
      iDeadlineMs(static_cast<int64_t>(
          ZQXLimits::Number(engine, ZQXLimits::kHttpDeadlineProperty, ZQXLimits::kHttpDeadlineSeconds) * 1000)),
      iMinRate(ZQXLimits::Number(engine, ZQXLimits::kHttpMinRateProperty, ZQXLimits::kHttpMinRateBytes)),
      iRateWindowMs(static_cast<int64_t>(
          ZQXLimits::Number(engine, ZQXLimits::kHttpRateWindowProperty, ZQXLimits::kHttpRateWindowSeconds) *
          1000)) {
    // The lock has to exist before the thread does: HttpThreadProc enters it in its first round.
    lpLock = ZQXMutex::Create();
    lpThread = ZQXThread::Create(&ZQXHttpRequestiPhone::ThreadProc, this, 0);
    lpThread->Resume();
    if (lpEngine) lpEngine->AddUpdate(this);
}

// iQuit is set before the wake-up, so an idle worker finds its wait condition true, and a serving
// one sees Current turn false at its next check. The lock is closed only after the join, because
// the thread uses it until it ends.
void ZQXHttpRequestiPhone::Free() {
    iQuit.store(1);
    WakeWorker();
    CancelRequest();
    if (lpThread) {
        lpThread->WaitForEnd(-1);
        lpThread->Release();
        lpThread = nullptr;
    }
    if (lpLock) lpLock->Close();
    lpLock = nullptr;
    iQuit.store(0);
}

void ZQXHttpRequestiPhone::Releasei() {
    // Leaves the engine's list first, so that the engine holds no pointer to a deleted object.
    if (lpEngine) lpEngine->RemoveUpdate(this);
    delete this;
}

int ZQXHttpRequestiPhone::GetProxySetting(ZQXString& host, int& port) {
    host.Empty(); // this platform has no system proxy to offer
    port = 0;
    return 0;
}

// Returns -1 while a stub is still held. A header that can't be built is no error of this call: it
// returns 0 and the listener hears of the failure from Update.
int ZQXHttpRequestiPhone::DoRequest(ZQXGenHttpHubStub* stub) {
    if (IsBusy()) return -1;
    if (!stub) {
        CancelRequest();
        return 0;
    }
    // This reference belongs to lpStub, and CancelRequest gives it back. The CancelRequest below
    // finds no stub to drop; it raises the generation, so a worker still leaving the previous
    // request can't act on this one.
    ++stub->iRefCount;
    CancelRequest();
    iStartMs.store(NowMs());
    iWhy.store(nullptr);
    lpStub = stub;
    stub->SetRequest(this);
    stub->Reset();
    stub->iInflateElsewhere = 1; // this worker's thread inflates, not the engine's

    ZQXString proxyHost;
    int proxyPort = 0;
    GetProxySetting(proxyHost, proxyPort);
    if (proxyHost.Len() > 0 && proxyPort != 0) stub->SetProxy(proxyHost, proxyPort);

    // The listener may cancel the request, or even place the same stub again. The pointer would
    // then match, and only the generation tells the two requests apart. Nothing of the stub is
    // touched before this check, as it may be gone.
    unsigned generation = iGeneration.load();
    if (stub->lpListener) stub->lpListener->OnHttpOpen(stub);
    if (lpStub != stub || iGeneration.load() != generation) return 0; // cancelled in OnHttpOpen
    int built = stub->BuildHeader();

    lpLock->Enter();
    // The proxy is read back from the stub because OnHttpOpen may have changed it. With a proxy
    // set, host and port name the proxy, and the worker connects there.
    stub->GetProxy(proxyHost, proxyPort);
    if (proxyHost.Len() > 0 && proxyPort != 0) {
        sHostName = proxyHost;
        iPort = proxyPort;
    } else {
        sHostName = stub->GetHost();
        iPort = stub->GetPort();
    }
    if (built != 0) {
        // Nothing sensible to send: report the failure in this frame's
        // update instead of opening a connection.
        iWorkerState.store(WORKER_FAILED);
        iEngineTurn.store(1);
    } else {
        iWorkerState.store(WORKER_PLACED);
    }
    lpLock->Leave();
    WakeWorker();
    return 0;
}

// Returns when a turn is due, when WakeOwner was called, or after ms. The flag remembers a wake-up
// that came before the wait began, and is used up here, so one wake-up ends one wait.
void ZQXHttpRequestiPhone::WaitForTurn(int ms) {
    std::unique_lock<std::mutex> hold(iOwnerMutex);
    iOwnerSignal.wait_for(hold, std::chrono::milliseconds(ms), [this] { return iOwnerWoken || iEngineTurn.load(); });
    iOwnerWoken = false;
}

void ZQXHttpRequestiPhone::WakeOwner() {
    {
        std::lock_guard<std::mutex> hold(iOwnerMutex);
        iOwnerWoken = true;
    }
    iOwnerSignal.notify_all();
}

// The mutex is taken and released although nothing is changed under it. The worker tests its
// condition holding it, so it is now either asleep or yet to test; without this the signal could
// fall between test and sleep and be lost.
void ZQXHttpRequestiPhone::WakeWorker() {
    { std::lock_guard<std::mutex> hold(iIdleMutex); }
    iIdleSignal.notify_one();
}

int ZQXHttpRequestiPhone::CancelRequest() {
    lpLock->Enter();
    // The worker isn't joined or signalled: it compares this number at each step and leaves by
    // itself. Clearing the engine's turn keeps Update from answering for a request that has ended.
    iGeneration.fetch_add(1);
    iEngineTurn.store(0);
    if (ZQXGenHttpHubStub* stub = lpStub) {
        ZQXRef<ZQXGenHttpHubStub> hold = zqxProtect(stub); // its cancel answer may drop the last reference
        stub->Cancel(); // may come back here through the stub: then it is already forgotten
        // A nested call has already released the stub when lpStub no longer matches; a second
        // Release would give back a reference this worker doesn't own.
        if (lpStub == stub) {
            lpStub = nullptr;
            stub->SetRequest(nullptr);
            stub->Release();
        }
    }
    iWorkerState.store(WORKER_IDLE);
    lpLock->Leave();
    return 0;
}

// Answers at most one turn. While sending, iCount goes back as the number of bytes put into
// iBuffer; while receiving, it came in as the number read, with 0 for the end of the data.
int ZQXHttpRequestiPhone::Update() {
    if (!iEngineTurn.load() || !lpStub) return 0;
    ZQXGenHttpHubStub* stub = lpStub;
    unsigned generation = iGeneration.load();
    // Listener calls may cancel or replace the request and free the stub, so this is asked again
    // after them before the stub is used.
    auto current = [&] { return lpStub == stub && iGeneration.load() == generation; };

    if (iWorkerState.load() == WORKER_FAILED) {
        stub->Fail(iWhy.load());
    } else {
        int count = iCount.load();
        switch (stub->GetState()) {
        case ZQXGenHttpHubStub::STATE_SENDING_HEAD:
            iCount.store(stub->ReadRequestHeader(iBuffer, kBufferSize));
            break;
        case ZQXGenHttpHubStub::STATE_SENDING_BODY:
            iCount.store(stub->ReadRequestContent(iBuffer, kBufferSize));
            break;
        case ZQXGenHttpHubStub::STATE_RECEIVING_HEAD:
            stub->ParseResponseHead(iBuffer, count);
            break;
        case ZQXGenHttpHubStub::STATE_RECEIVING_BODY:
            stub->ParseResponseContent(iBuffer, count);
            if (count > 0 && stub->GetState() != ZQXGenHttpHubStub::STATE_FAILED && stub->lpListener)
                stub->lpListener->OnHttpDownload(stub);
            break;
        case ZQXGenHttpHubStub::STATE_INFLATING:
            // This is the extra turn Receive hands over once it has run the inflate job.
            if (stub->InflateDone()) stub->FinishInflate();
            break;
        default:
            break;
        }
    }
    if (current()) {
        int state = stub->GetState();
        if (state == ZQXGenHttpHubStub::STATE_DONE || state == ZQXGenHttpHubStub::STATE_FAILED) {
            if (state == ZQXGenHttpHubStub::STATE_FAILED && stub->iOverBound.load()) {
                ZQX_DPF(4, "HttpRequest: %S refused: %s", ZQXHttpUtils::LogSafeURL(stub->sURL),
                        stub->BoundRefusal().c_str());
            } else if (state == ZQXGenHttpHubStub::STATE_FAILED) {
                const char* detail = stub->FailureDetail();
                ZQX_DPF(4, "HttpRequest: %S failed: %s%s%s", ZQXHttpUtils::LogSafeURL(stub->sURL),
                        stub->FailureReason(), *detail ? ": " : "", detail);
            }
            if (stub->lpListener) {
                if (state == ZQXGenHttpHubStub::STATE_DONE)
                    stub->lpListener->OnHttpDone(stub);
                else
                    stub->lpListener->OnHttpError(stub);
            }
            // If the listener has already cancelled and started another request here, an
            // unconditional cancel would end the new one.
            if (current()) CancelRequest(); // drops the stub; the worker is idle again
        }
    }
    // Cleared before iGoOn is set: once released, the worker may hand over the next piece at once,
    // and a later clear would wipe out that new turn.
    iEngineTurn.store(0);
    {
        // Set under the mutex the worker tests iGoOn with, so the signal can't slip between its
        // test and its sleep and cost it the 10 ms timeout.
        std::lock_guard<std::mutex> hold(iTurnMutex);
        iGoOn.store(1);
    }
    iTurnSignal.notify_one();
    return 0;
}

void* ZQXHttpRequestiPhone::ThreadProc(void* self) {
    static_cast<ZQXHttpRequestiPhone*>(self)->HttpThreadProc();
    return nullptr;
}

int ZQXHttpRequestiPhone::HttpThreadProc() {
    while (!iQuit.load()) {
        // State and generation are read under one lock, so the number passed to Serve belongs to
        // the request that was seen placed.
        lpLock->Enter();
        bool placed = lpStub && iWorkerState.load() == WORKER_PLACED;
        unsigned generation = iGeneration.load();
        lpLock->Leave();
        if (!placed) {
            std::unique_lock<std::mutex> idle(iIdleMutex);
            iIdleSignal.wait(idle, [this] { return iQuit.load() || iWorkerState.load() == WORKER_PLACED; });
            continue;
        }
        Serve(generation);
    }
    return 0;
}

// False tells the worker to stop, as the stub may belong to another request or be gone.
bool ZQXHttpRequestiPhone::StubState(unsigned generation, int state) {
    lpLock->Enter();
    bool ok = Current(generation) && lpStub;
    if (ok) lpStub->SetState(state);
    lpLock->Leave();
    if (ok) WakeOwner(); // the request moved on: its owner's silence clock starts again
    return ok;
}

// Until this returns true, iBuffer belongs to the engine thread. Afterwards iCount holds Update's
// answer.
bool ZQXHttpRequestiPhone::HandOver(unsigned generation, int count) {
    lpLock->Enter();
    if (!Current(generation)) {
        lpLock->Leave();
        return false;
    }
    iCount.store(count);
    // Cleared before the turn is given: Update may answer the moment iEngineTurn is set, and
    // clearing afterwards would erase its answer.
    iGoOn.store(0);
    iEngineTurn.store(1);
    lpLock->Leave();
    WakeOwner();
    // The timed wait keeps a cancellation (which does not signal) noticed
    // within 10 ms, as before.
    std::unique_lock<std::mutex> wait(iTurnMutex);
    while (!iGoOn.load()) {
        if (!Current(generation)) return false;
        iTurnSignal.wait_for(wait, std::chrono::milliseconds(10));
    }
    wait.unlock();
    // The answer itself may have ended the request: on a finished or failed stub Update calls
    // CancelRequest, generation 7 becomes 8, and the worker carrying 7 gets false.
    return Current(generation);
}

// The shared pointer is copied under the lock, so the job stays alive while it runs even if a
// cancellation drops the stub.
std::shared_ptr<ZQXHttpInflate> ZQXHttpRequestiPhone::InflateJob(unsigned generation) {
    lpLock->Enter();
    std::shared_ptr<ZQXHttpInflate> job = Current(generation) && lpStub ? lpStub->InflateJob() : nullptr;
    lpLock->Leave();
    return job;
}

// Only the pointer is stored, so why must outlive the request, as a literal does. Returns once
// Update has reported the failure or the request was cancelled, so callers just leave. The lock is
// released first because HandOver takes it itself.
void ZQXHttpRequestiPhone::Fail(unsigned generation, const char* why) {
    lpLock->Enter();
    bool current = Current(generation);
    if (current) {
        iWhy.store(why);
        iWorkerState.store(WORKER_FAILED);
    }
    lpLock->Leave();
    if (current) HandOver(generation, 0); // the engine thread reports it and drops the stub
}

void ZQXHttpRequestiPhone::Serve(unsigned generation) {
    lpLock->Enter();
    if (!Current(generation) || !lpStub) {
        lpLock->Leave();
        return;
    }
    lpStub->SetState(ZQXGenHttpHubStub::STATE_RESOLVING);
    iWorkerState.store(WORKER_RESOLVING);
    // What later steps need is copied while the lock is held: after that a cancellation may drop
    // the stub, and a new request may overwrite host and port.
    int port = iPort;
    int bytes = ZQXTextKit::GetUnicode2UTF8Num(*sHostName, sHostName.Len());
    char* host = static_cast<char*>(ZQXMem::Alloc(bytes + 1));
    if (host) host[sHostName.ToText8(host, 1) - 1] = 0;
    const ZQXPageTicket reach = lpStub->iReach;
    const std::string what = reach.Limited() ? ZQXToUtf8(ZQXHttpUtils::LogSafeURL(lpStub->sURL)) : std::string();
    lpLock->Leave();
    WakeOwner();
    if (!host) return Fail(generation);
    // The block is freed as soon as the lookup has started, but the address check further down
    // still needs the name.
    const std::string hostText = host;

    // The lookup runs on its own thread: this one keeps watching for a
    // cancellation and leaves the lookup behind when one comes.
    PlatformAddresses addrs;
    PlatformResolution* lookup = PlatformResolution::Start(host);
    ZQXMem::Free(host);
    // 0 means still pending, above 0 answered, below 0 failed; -2 is set below when iIdleMs runs
    // out. A cancellation leaves the loop with 0, so it is tested before the failure.
    int resolved = lookup ? 0 : -1;
    const int64_t lookupStart = NowMs();
    while (resolved == 0) {
        resolved = lookup->Poll(addrs);
        if (resolved == 0) {
            if (!Current(generation)) break;
            if (NowMs() - lookupStart > iIdleMs) {
                resolved = -2; // a lookup that never answers
                break;
            }
            ZQXThread::After(10);
        }
    }
    if (lookup) lookup->Abandon();
    if (!Current(generation)) return;
    if (resolved < 0) return Fail(generation, resolved == -2 ? "the lookup took longer than the idle time" : nullptr);

    lpLock->Enter();
    // Checked under the lock, so that the idle state set by a cancellation isn't overwritten.
    if (Current(generation)) iWorkerState.store(WORKER_RESOLVED);
    lpLock->Leave();
    if (!StubState(generation, ZQXGenHttpHubStub::STATE_RESOLVED)) return;
    // The addresses about to be connected are the ones checked: a name that
    // now resolves elsewhere than before is judged by where it leads.
    if (const char* why = reach.Filter(addrs, hostText, port, what, [&] { return Current(generation); }))
        return Fail(generation, why);
    if (!StubState(generation, ZQXGenHttpHubStub::STATE_OPENING)) return;

    PlatformSocket* socket = Connect(generation, addrs, port);
    if (!socket) {
        if (Current(generation)) Fail(generation);
        return;
    }
    // Each step returns false when the request ended or after it has reported its own failure, so
    // the chain stops there and only the socket is left to delete. The state is set before each
    // SendPieces because Update chooses by it between header and body.
    if (StubState(generation, ZQXGenHttpHubStub::STATE_CONNECTED) && SecureConnection(generation, socket) &&
        StubState(generation, ZQXGenHttpHubStub::STATE_SENDING_HEAD) && SendPieces(generation, socket) &&
        StubState(generation, ZQXGenHttpHubStub::STATE_SENDING_BODY) && SendPieces(generation, socket) &&
        StubState(generation, ZQXGenHttpHubStub::STATE_SENT) &&
        StubState(generation, ZQXGenHttpHubStub::STATE_RECEIVING_HEAD))
        Receive(generation, socket);
    delete socket;
}

// The caller owns the socket returned. Null means either that no address worked or that the
// request ended. With 2000 waits of 10 ms an address that never answers takes about 20 seconds, so
// three of them take about a minute.
PlatformSocket* ZQXHttpRequestiPhone::Connect(unsigned generation, const PlatformAddresses& addrs, int port) {
    // Every address in turn (IPv6 and IPv4 alike); each attempt may take as
    // long as a stalled write before it counts as failed.
    for (int i = 0; i < addrs.Count(); ++i) {
        PlatformSocket* socket = PlatformSocket::Open(addrs, i, port);
        if (!socket) continue;
        for (int waits = kWriteWaits; waits >= 0; --waits) {
            int ready = socket->CanAcceptBytes();
            if (ready > 0) return socket;
            if (ready < 0 || !Current(generation)) break;
            ZQXThread::After(10);
        }
        delete socket;
        if (!Current(generation)) return nullptr;
    }
    return nullptr;
}

bool ZQXHttpRequestiPhone::SecureConnection(unsigned generation, PlatformSocket* socket) {
    lpLock->Enter();
    bool tls = Current(generation) && lpStub && lpStub->iTls;
    std::string host;
    if (tls) {
        int bytes = ZQXTextKit::GetUnicode2UTF8Num(*sHostName, sHostName.Len());
        host.resize(bytes + 1);
        host.resize(sHostName.ToText8(&host[0], 1) - 1);
    }
    lpLock->Leave();
    // A request that is no longer current also arrives here with tls false, and must not pass for
    // plain http.
    if (!tls) return Current(generation);
    if (socket->StartClientTls(host.c_str()) != 0) {
        Fail(generation, "no TLS session could be made");
        return false;
    }
    // kWriteWaits counts rounds here, each waiting in WaitReadable(5) instead of a 10 ms sleep.
    for (int waits = kWriteWaits; waits >= 0; --waits) {
        int shaken = socket->TlsHandshake();
        if (shaken > 0) return Current(generation);
        if (shaken < 0 || !Current(generation)) break;
        socket->WaitReadable(5);
    }
    // The verifier's texts are static: they outlive the socket.
    const char* why = socket->TlsFailure();
    if (Current(generation)) Fail(generation, why && *why ? why : "the TLS handshake took too long");
    return false;
}

// Each round asks the engine thread for a piece, then writes it out before asking again, as both
// use iBuffer. A body of 25000 bytes that fills the buffer each time goes as 10240, 10240 and
// 4520; a fourth turn gives 0 and ends the loop.
bool ZQXHttpRequestiPhone::SendPieces(unsigned generation, PlatformSocket* socket) {
    for (;;) {
        if (!HandOver(generation, 0)) return false;
        int n = iCount.load();
        if (n <= 0) return true;
        if (!WritePiece(generation, socket, n)) return false;
    }
}

// The socket may take part of a piece: after 4000 of 10240 bytes the next write starts at 4000
// with 6240 left. The waits are counted over the whole piece; a write that makes progress uses
// none and restores none.
bool ZQXHttpRequestiPhone::WritePiece(unsigned generation, PlatformSocket* socket, int n) {
    int sent = 0, waits = kWriteWaits;
    while (sent < n) {
        if (!Current(generation)) return false;
        int ready = socket->CanAcceptBytes();
        int put = ready > 0 ? socket->Write(iBuffer + sent, n - sent) : 0;
        if (ready < 0 || put < 0) {
            Fail(generation);
            return false;
        }
        if (put > 0) {
            sent += put;
            continue;
        }
        if (--waits < 0) {
            Fail(generation);
            return false;
        }
        ZQXThread::After(10);
    }
    return true;
}

int64_t ZQXHttpRequestiPhone::BusyMs() {
    return lpStub ? NowMs() - iStartMs.load() : 0;
}

const char* ZQXHttpRequestiPhone::TooSlow(int64_t now, int64_t lastByte, int64_t& windowStart,
                                          int64_t& windowBytes) const {
    if (now - lastByte > iIdleMs) return "no byte came for the idle time (HttpIdleTimeout)";
    // Counted from DoRequest, so lookup, connecting, sending and the engine's turns all use up the
    // deadline.
    if (now - iStartMs.load() > iDeadlineMs) return "the request passed its deadline (HttpDeadline)";
    if (now - windowStart < iRateWindowMs) return nullptr;
    // The time really elapsed is used, not the nominal window. With a minimum of 100 and a window
    // of 10000 ms, a check after 12000 ms needs 1200 bytes: 1199 fail, 1200 pass and a new window
    // starts.
    if (static_cast<double>(windowBytes) < iMinRate * static_cast<double>(now - windowStart) / 1000.0)
        return "the answer came slower than the minimum rate (HttpMinRate over HttpRateWindow)";
    windowStart = now;
    windowBytes = 0;
    return nullptr;
}

void ZQXHttpRequestiPhone::Receive(unsigned generation, PlatformSocket* socket) {
    // A server that sends nothing for the idle time, trickles slower than the
    // minimum rate or has not finished by the deadline fails the request, so
    // no server can hold a worker for ever; a cancellation ends the wait at
    // once. The time the engine thread takes with a piece is not waiting on
    // the server.
    int64_t lastByte = NowMs(), windowStart = lastByte, windowBytes = 0;
    for (;;) {
        if (!Current(generation)) return;
        // Checked in each round, before reading, so a server that sends steadily is still held to
        // the rate and the deadline.
        if (const char* why = TooSlow(NowMs(), lastByte, windowStart, windowBytes)) return Fail(generation, why);
        if (!socket->HasBytesAvailable()) {
            ZQXThread::After(10);
            continue;
        }
        int n = socket->Read(iBuffer, kBufferSize);
        // -2 gave no data but is no failure, so the limits are checked and the read is tried
        // again; other negative results fail the request.
        if (n == -2) continue;
        if (n < 0) return Fail(generation);
        // n == 0 hands over the end of the data: the stub finishes an answer
        // that runs to the close, and fails one that was cut short.
        const int64_t handed = NowMs();
        const bool handedOver = HandOver(generation, n);
        if (handedOver) {
            // A whole coded body: inflated here, off the engine thread,
            // which then takes it in its next turn.
            if (std::shared_ptr<ZQXHttpInflate> job = InflateJob(generation)) {
                // Runs without the lock, so the engine thread isn't held up. The second hand-over
                // lets Update finish the answer, and nothing more is read.
                job->Run();
                HandOver(generation, 0);
                return;
            }
        }
        if (!handedOver || n == 0) return;
        // Silence is counted from the end of the engine's turn, and the rate window is moved by
        // its length: a piece handed over at 5000 and returned at 5016 moves the window's start 16
        // ms later.
        lastByte = NowMs();
        windowBytes += n;
        // The engine thread's time with the piece counts against no limit.
        windowStart += lastByte - handed;
    }
}
