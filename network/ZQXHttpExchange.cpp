/*
 * Performs one HTTP call and returns when it has ended, following redirects on the way. Perform
 * makes one Hop per URL; a hop goes either to a transport set for the whole process or over the
 * network, where the calling thread itself drives a worker by calling Update and waiting in
 * between. The exchange is the listener of its own stub: the OnHttp methods fill in the request,
 * note progress and set iEnded, which ends the loop. Cancel may come from another thread; it sets
 * a flag and wakes the waiting one.
 */
#include "ZQXHttpExchange.h"

#include <atomic>
#include <chrono>

#include "ZQXGenHttpHub.h"
#include "ZQXHttpText.h"
#include "ZQXShellText.h"

namespace {

bool IsWebURL(const std::string& url) {
    const std::string lower = ZQXToLowerAscii(url.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Shared by all exchanges. While it is set, each hop calls it instead of opening a connection.
std::atomic<ZQXHttpExchange::Transport> gTransport{nullptr};

// The longest single wait of a hop; the worker wakes it sooner.
const int kExchangeMaxWaitMs = 1000;

} // namespace

// Makes an error code from the state in which the stub failed. In STATE_CONNECTED the code depends
// on iTls: with it the failure belongs to the secure handshake, without it the connection was
// lost.
int ZQXHttpExchange::ErrorCode(const ZQXGenHttpHubStub* stub) {
    if (stub->iOverBound.load()) return kDataLengthExceedsMaximum;
    switch (stub->iFailedIn.load()) {
    case ZQXGenHttpHubStub::STATE_READY: return kBadURL;
    case ZQXGenHttpHubStub::STATE_RESOLVING: return kCannotFindHost;
    case ZQXGenHttpHubStub::STATE_RESOLVED:
    case ZQXGenHttpHubStub::STATE_OPENING: return kCannotConnectToHost;
    case ZQXGenHttpHubStub::STATE_CONNECTED: return stub->iTls ? kSecureConnectionFailed : kConnectionLost;
    default: return kConnectionLost;
    }
}

std::string ZQXHttpExchange::ResolveLocation(const std::string& base, const std::string& location) {
    if (IsWebURL(location) || location.find("://") != std::string::npos) return location;
    const size_t scheme = base.find("://");
    if (scheme == std::string::npos) return location;
    if (location.rfind("//", 0) == 0) return base.substr(0, scheme + 1) + location;
    // The search starts past "://". A base without a path gives npos: the origin is then the whole
    // base, and the path counts as "/".
    size_t pathStart = base.find('/', scheme + 3);
    const std::string origin = base.substr(0, pathStart);
    if (location.rfind("/", 0) == 0) return origin + location;
    std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
    // The query goes first, or a slash in it would be taken for the last one of the path:
    // "/a/b?u=/c" must give "/a/".
    path = path.substr(0, path.find_first_of("?#"));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

// The flag is set before the wake, so the woken loop finds it. The lock keeps the worker alive
// during WakeOwner: a hop clears lpWaitingOn under the same lock before Perform can release the
// worker. Perform does not clear the flag, so a cancel between two hops still stands for the next.
void ZQXHttpExchange::Cancel() {
    iCancelled.store(1);
    std::lock_guard<std::mutex> hold(iWaitLock);
    if (lpWaitingOn) lpWaitingOn->WakeOwner();
}

void ZQXHttpExchange::SetTransport(Transport transport) {
    gTransport.store(transport);
}

// Returns 0 when an answer came, whatever its status, or else an error code. One worker serves all
// network hops and is released at the end, so each way out of the loop must be a break. A redirect
// that turns the call into a GET changes sMethod and sBody for good.
int ZQXHttpExchange::Perform(const std::string& url) {
    iRedirects.clear();
    sRefusal.clear();
    ZQXHttpRequest* worker = nullptr;
    std::string current = url;
    int result = 0;
    for (int hops = 0;; ++hops) {
        // Checked on each round, because a redirect can lead to another scheme too.
        if (!IsWebURL(current)) {
            result = kUnsupportedURL;
            break;
        }
        std::string location;
        result = Hop(worker, current, location);
        if (result != 0 || !IsRedirect(iStatus) || location.empty()) break;
        // With redirects turned off, the redirect itself is the answer and the result stays 0.
        if (iMaxRedirects <= 0) break;
        // With iMaxRedirects 2, the redirects at hops 0 and 1 are followed, and a third one at
        // hops 2 fails.
        if (hops >= iMaxRedirects) {
            result = kTooManyRedirects;
            break;
        }
        iRedirects.push_back(current);
        // As browsers do: a See Other, and a moved POST, continue as a GET.
        if (iStatus == 303 || ((iStatus == 301 || iStatus == 302) && sMethod == "POST")) {
            sMethod = "GET";
            sBody.clear();
        }
        current = ResolveLocation(current, location);
    }
    if (worker) worker->Release();
    return result;
}

int ZQXHttpExchange::Hop(ZQXHttpRequest*& worker, const std::string& url, std::string& location) {
    // A value left by the hop before would end the next one's loop before it began.
    iEnded = 0;
    iStatus = 0;
    sReceived.clear();
    const Transport transport = gTransport.load();
    if (!transport) return HopOverNetwork(worker, url, location);
    sLocation.clear();
    sHeaders.clear();
    if (iCancelled.load()) return kCancelled;
    Reply reply;
    const int result = transport(*this, url, reply);
    if (result != 0) return result;
    // The transport hands over a whole body, so the bound is checked here, before any of the reply
    // is taken over; iStatus stays 0 on a refusal.
    if (reply.body.size() > static_cast<size_t>(iMaxBody)) {
        sRefusal = ZQXHttpText::BoundRefusal("the body passes its bound", iMaxBody, sBodyBound);
        return kDataLengthExceedsMaximum;
    }
    iStatus = reply.status;
    sReceived = std::move(reply.body);
    sHeaders = std::move(reply.headers);
    location = sLocation = reply.location;
    return 0;
}

int ZQXHttpExchange::HopOverNetwork(ZQXHttpRequest*& worker, const std::string& url, std::string& location) {
    if (!worker) worker = ZQXHttpRequest::Create(nullptr); // pumped here, not by an engine
    ZQXGenHttpHubStub* stub = ZQXGenHttpHubStub::Create();
    stub->sURL = ZQXFromUtf8(url);
    stub->iReach = iRule;
    stub->iMaxBody = iMaxBody < ZQXGenHttpHubStub::kMaxBody ? iMaxBody : ZQXGenHttpHubStub::kMaxBody;
    stub->sBodyBound = sBodyBound;
    stub->lpListener = this;
    {
        // From here on Cancel can wake this worker.
        std::lock_guard<std::mutex> hold(iWaitLock);
        lpWaitingOn = worker;
    }
    worker->DoRequest(stub);

    using Clock = std::chrono::steady_clock;
    // fTimeout limits silence, not the whole hop: each new state or piece of body restarts it.
    // With a limit of 30 seconds, a body that brings a piece every 10 seconds can run for minutes.
    Clock::time_point lastProgress = Clock::now();
    int lastState = stub->GetState();
    int result = 0;
    while (iEnded == 0) {
        worker->Update();
        // Update may have ended the request through a listener call; going on would wait for
        // nothing or report a timeout for a finished hop.
        if (iEnded != 0) break;
        if (iProgress || stub->GetState() != lastState) {
            iProgress = false;
            lastState = stub->GetState();
            lastProgress = Clock::now();
        }
        if (iCancelled.load()) {
            result = kCancelled;
        } else if (std::chrono::duration<double>(Clock::now() - lastProgress).count() > fTimeout) {
            result = kTimedOut;
        }
        if (result != 0) {
            // The listener is taken off first, so the cancel is not reported back here and result
            // keeps whether it was a cancel or a timeout.
            stub->lpListener = nullptr;
            worker->CancelRequest();
            break;
        }
        // Sleeps until the worker wants a turn or moves on, or a cancel
        // comes; at the latest when the silence limit would pass.
        const double quietMs =
            1000.0 * (fTimeout - std::chrono::duration<double>(Clock::now() - lastProgress).count());
        // Keeps the wait between 1 ms and kExchangeMaxWaitMs: 0.4 gives 1, 250.7 gives 251 and
        // 5000 gives 1000. Rounding up avoids waking just short of the limit.
        worker->WaitForTurn(quietMs < 1.0                  ? 1
                            : quietMs > kExchangeMaxWaitMs ? kExchangeMaxWaitMs
                                                           : static_cast<int>(quietMs) + 1);
    }
    {
        std::lock_guard<std::mutex> hold(iWaitLock);
        lpWaitingOn = nullptr;
    }
    // iEnded is -1 for an error and for a cancel of the stub alike; the stub knows the cause.
    if (result == 0 && iEnded < 0) {
        result = ErrorCode(stub);
        if (stub->iOverBound.load()) sRefusal = stub->BoundRefusal();
    }
    sLocation.clear();
    sHeaders.clear();
    if (result == 0) {
        ZQXString value;
        if (stub->GetResponseHeader(ZQXString("Location"), value) == 0) location = ZQXToUtf8(value.Trim());
        sLocation = location;
        sHeaders = ZQXToUtf8(stub->GetAllResponseHeader());
    }
    // Gives up the reference from Create. The failure text and headers had to be read before this.
    stub->Release();
    return result;
}

// Runs for each network hop, so it sends the method and body as Perform left them after a
// redirect. An empty body sets no data at all.
int ZQXHttpExchange::OnHttpOpen(ZQXHttpHubStub* stub) {
    stub->SetRequestMethod(ZQXFromUtf8(sMethod));
    for (const auto& header : iHeaders)
        stub->AddRequestHeader(ZQXFromUtf8(header.first), ZQXFromUtf8(header.second));
    if (!sBody.empty()) {
        ZQXDataBuf body;
        body.PackData(sBody.data(), static_cast<int>(sBody.size()));
        stub->SetSendDataBuf(body);
    }
    return 0;
}

int ZQXHttpExchange::OnHttpDownload(ZQXHttpHubStub*) {
    iProgress = true;
    return 0;
}

int ZQXHttpExchange::OnHttpError(ZQXHttpHubStub*) {
    iEnded = -1;
    return 0;
}

// Any complete answer counts as done, a 404 too; the caller judges by iStatus. The body is copied
// out because the stub is released when the hop ends.
int ZQXHttpExchange::OnHttpDone(ZQXHttpHubStub* stub) {
    iEnded = 1;
    iStatus = stub->GetStatusCode();
    ZQXDataBuf body;
    stub->ReadAllData(body);
    sReceived.assign(reinterpret_cast<const char*>(body.lpBuf), static_cast<size_t>(body.iBufSize));
    return 0;
}

int ZQXHttpExchange::OnHttpCancel(ZQXHttpHubStub*) {
    iEnded = -1;
    return 0;
}
