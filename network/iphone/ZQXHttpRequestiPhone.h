#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "ZQXEngine.h"
#include "ZQXGenHttpHub.h"
#include "ZQXMutex.h"
#include "ZQXThread.h"

class PlatformSocket;
class PlatformAddresses;

// The socket worker of this platform. The engine thread and the worker
// thread take turns over one buffer: the thread sets engine-turn and waits
// for go-on; the engine thread answers one turn per frame in Update.
//
// Every request the worker takes gets a new generation number; the thread
// carries the number of the request it serves and gives up the moment it
// changes (cancelled, ended or replaced), so nothing of an old request
// (its lookup, socket or failure) leaks into the next one.
class ZQXHttpRequestiPhone : public ZQXHttpRequest, public ZQXUpdateable {
public:
    enum { WORKER_IDLE = 0, WORKER_PLACED = 1, WORKER_RESOLVING = 2, WORKER_RESOLVED = 3, WORKER_FAILED = 5 };
    static const int kBufferSize = 10240;
    static const int kWriteWaits = 2000; // 10 ms sleeps without progress before a send fails

    ZQXGenHttpHubStub* lpStub = nullptr;
    ZQXThread* lpThread = nullptr;
    ZQXMutex* lpLock = nullptr;
    ZQXEngine* lpEngine;
    const int64_t iIdleMs; // no byte for this long fails the request
    const int64_t iDeadlineMs; // a request not ended this long after it started fails
    const double iMinRate;     // bytes a second an answer must average over each rate window
    const int64_t iRateWindowMs;
    std::atomic<int64_t> iStartMs{0}; // when the current request was handed over
    std::atomic<const char*> iWhy{nullptr}; // what failed the current request, when the thread knows
    unsigned char iBuffer[kBufferSize];
    std::atomic<int> iWorkerState{WORKER_IDLE};
    std::atomic<int> iQuit{0};
    std::atomic<int> iGoOn{0};
    std::atomic<int> iEngineTurn{0};
    ZQXString sHostName;
    int iPort = 0;
    std::atomic<int> iCount{0};
    std::atomic<unsigned> iGeneration{0};
    // The worker sleeps on this between its turns; the engine thread wakes
    // it the moment it answers, so a turn costs one wake-up, not polling.
    std::mutex iTurnMutex;
    std::condition_variable iTurnSignal;
    // An idle worker sleeps on this until a request is placed or it is told
    // to quit: idle workers cost no wake-ups.
    std::mutex iIdleMutex;
    std::condition_variable iIdleSignal;
    // An owner that pumps this worker itself (no engine) sleeps on this
    // until a turn is due or the request moves on: no polling either.
    std::mutex iOwnerMutex;
    std::condition_variable iOwnerSignal;
    bool iOwnerWoken = false;

    explicit ZQXHttpRequestiPhone(ZQXEngine* engine);

    // ZQXObject
    void Free() override;
    void Releasei() override;

    // ZQXHttpRequest
    int DoRequest(ZQXGenHttpHubStub* stub) override;
    int CancelRequest() override;
    int IsBusy() override { return lpStub ? 1 : 0; }
    int64_t BusyMs() override;

    void WaitForTurn(int ms) override;
    void WakeOwner() override;

    // ZQXUpdateable
    int Update() override;

    static void* ThreadProc(void* self);

private:
    ~ZQXHttpRequestiPhone() override = default;
    int HttpThreadProc();
    void Serve(unsigned generation);
    bool Current(unsigned generation) const { return iGeneration.load() == generation && !iQuit.load(); }
    // Hands the buffer to the engine thread and waits for its answer; false
    // when the request stopped being current meanwhile.
    bool HandOver(unsigned generation, int count);
    // Wakes an idle worker to look at its state again.
    void WakeWorker();
    // Marks the request failed and lets the engine thread report it.
    void Fail(unsigned generation, const char* why = nullptr);
    // The current stub's coded body, when it waits to be inflated.
    std::shared_ptr<ZQXHttpInflate> InflateJob(unsigned generation);
    // Sets the stub's state under the lock while the request is current.
    bool StubState(unsigned generation, int state);
    PlatformSocket* Connect(unsigned generation, const PlatformAddresses& addrs, int port);
    // Makes an https request's connection secure (certificate chain and
    // host name verified); true at once for plain http.
    bool SecureConnection(unsigned generation, PlatformSocket* socket);
    // Sends pieces the engine thread fills until it gives none; false when
    // the request ended or failed meanwhile.
    bool SendPieces(unsigned generation, PlatformSocket* socket);
    bool WritePiece(unsigned generation, PlatformSocket* socket, int n);
    void Receive(unsigned generation, PlatformSocket* socket);
    // Why the answer being received must stop now (no byte for the idle
    // time, past the deadline, below the minimum rate), or null.
    const char* TooSlow(int64_t now, int64_t lastByte, int64_t& windowStart, int64_t& windowBytes) const;
    static int GetProxySetting(ZQXString& host, int& port);
};
