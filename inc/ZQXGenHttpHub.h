#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZQXHttpHubStub.h"
#include "ZQXHttpWaitLine.h"
#include "ZQXPageReach.h"
#include "ZQXPeerBudget.h"
#include "ZQXVector.h"

class ZQXEngine;
class ZQXGenHttpHubStub;
class ZQXHttpInflate;
class PlatformAddresses;
class PlatformResolution;

// A socket worker: serves one stub at a time. Its thread resolves the host
// and moves bytes; building, parsing and every callback happen in its
// per-frame update on the engine thread.
class ZQXHttpRequest : public ZQXObject {
public:
    // The platform's worker, registered with the engine as an updateable.
    static ZQXHttpRequest* Create(ZQXEngine* engine);

    virtual int DoRequest(ZQXGenHttpHubStub* stub) = 0; // -1 when busy
    virtual int CancelRequest() = 0;
    virtual int IsBusy() = 0;
    // Milliseconds the current request has run (0 while idle).
    virtual int64_t BusyMs() { return 0; }
    // One turn of the stub's work and callbacks; the engine's frame calls it
    // for a worker made with an engine, the owner for one made without.
    virtual int Update() = 0;
    // For an owner that pumps a worker made without an engine: waits up to
    // ms for the worker to want a turn, to move its request on, or for
    // WakeOwner; at once when a turn is already due. The default sleeps.
    virtual void WaitForTurn(int ms);
    // Any thread: ends the owner's WaitForTurn now.
    virtual void WakeOwner() {}
};

// One HTTP/1.1 exchange: the request text it builds and the answer it takes
// apart (status line, headers, a body of known length, chunked, or ended by
// the close of the connection; gzip and deflate content codings).
//
// Only the engine thread calls it, except SetState and GetState, which the
// worker thread calls under its worker's lock.
class ZQXGenHttpHubStub : public ZQXHttpHubStub {
public:
    enum {
        STATE_FAILED = -1,
        STATE_READY = 0,
        STATE_RESOLVING = 1,
        STATE_RESOLVED = 2,
        STATE_OPENING = 3,
        STATE_CONNECTED = 4,
        STATE_SENDING_HEAD = 5,
        STATE_SENDING_BODY = 6,
        STATE_SENT = 7,
        STATE_RECEIVING_HEAD = 8,
        STATE_RECEIVING_BODY = 9,
        STATE_DONE = 10,
        STATE_CANCELLED = 11,
        // The whole body came coded; a worker thread inflates it (see
        // iInflateElsewhere).
        STATE_INFLATING = 12,
    };
    // An answer head still without its blank line after this many bytes, and
    // a chunk-size line this long, fail the request.
    static const int kMaxHead = 1 << 20;
    static const int kMaxChunkLine = 4096;
    // A body (received or inflated) beyond iMaxBody fails the request; the
    // hub sets it from its engine's limit, never above kMaxBody.
    static const int kMaxBody = 1 << 30;
    int iMaxBody = kMaxBody;
    // The name of the bound iMaxBody holds, for the refusal's line.
    const char* sBodyBound = "HttpBodyLimit";
    std::atomic<int> iOverBound{0}; // the request failed on a bound of its answer's bytes
    int64_t iRefusedBound = 0;      // that bound, and its name
    const char* sRefusedName = "";

    int iKind = 0; // 0 plain or to a file, 1 detailed
    ZQXString sURL;
    ZQXString sHostKey; // the URL's machine as the hub shares its workers out; empty while a name is looked up
    ZQXString sHostName; // the URL's host key, the name a lookup is for
    ZQXPageTicket iReach; // what the page that asked may reach; checked as the worker connects
    ZQXString sFilePath;
    ZQXHttpHubListener* lpListener = nullptr;
    int iValue = 0;
    unsigned long dwTag = 0;
    unsigned long dwFlags = 0;
    ZQXHttpRequest* lpRequest = nullptr;
    std::atomic<int> iState{0};
    std::atomic<int> iFailedIn{0}; // the state a failure ended
    std::atomic<const char*> iFailDetail{nullptr}; // what exactly failed (a static text), or null
    ZQXString sMethod;
    ZQXString sRequestHeader;
    ZQXDataBuf iSendData;
    ZQXStream* lpSendStream = nullptr;
    ZQXString sTarget;
    ZQXDataBuf iHeadData;
    ZQXString sHost;
    int iPort = 0;
    ZQXString sProxyHost;
    int iProxyPort = 0;
    int iStatusCode = 0;
    ZQXString sStatusText;
    ZQXStrings iHeaderLines;
    ZQXString sContentType;
    int iContentLength = 0;
    ZQXDataBuf iRecvHead;
    ZQXDataBuf iChunkData;
    ZQXDataBuf iContent;
    // iContent's block and the chunks waiting to be cut, in the peers'
    // budget (ZQXPeerBudget) before they are kept.
    ZQXPeerHold iBodyHold;
    ZQXPeerHold iChunkHold;
    int iChunked = 0;
    int iBadRequestText = 0; // a refused header: BuildHeader fails
    int iNoBody = 0;         // the answer ends with its head
    int iHasLength = 0;      // a length header was given (possibly 0)
    int iTls = 0;            // an https URL: the worker speaks TLS, verified
    // Set by a worker that inflates a coded body on its own thread: the
    // answer then waits in STATE_INFLATING for InflateJob to be run, and
    // FinishInflate completes it. Otherwise the body is inflated at once.
    int iInflateElsewhere = 0;
    // The client reads the body as text (ReadAsText): it is made text
    // where it would inflate, and kept as lpText alone.
    int iAsText = 0;
    std::shared_ptr<ZQXAnswerText> lpText;
    BodyUnpack lpUnpack = nullptr; // UnpackBody

    static ZQXGenHttpHubStub* Create();

    // ZQXObject
    void Free() override; // forgets listener and worker, releases nothing
    void Releasei() override { delete this; }

    // ZQXHttpHubStub
    unsigned long GetFlag() override { return dwFlags; }
    int GetPort() override { return iPort; }
    ZQXString GetHost() override { return sHost; }
    int SetProxy(const ZQXString& host, int port) override;
    int SetRequestMethod(const ZQXString& method) override;
    int AddRequestHeader(const ZQXString& name, const ZQXString& value) override;
    int SetSendText(const ZQXString& text) override;
    int SetSendDataBuf(ZQXDataBuf& buf) override;
    int SetSendStream(ZQXStream* stream) override;
    int GetStatusCode() override { return iStatusCode; }
    ZQXString GetStatusText() override { return sStatusText; }
    int GetLastModified(ZQXDate& date) override;
    ZQXString GetAllResponseHeader() override;
    int GetResponseHeader(const ZQXString& name, ZQXString& value) override;
    int GetContentLength() override { return iContentLength; }
    int ReadAllData(ZQXDataBuf& buf) override;
    int ReadData(ZQXDataBuf&) override { return 0; }
    int ReadAllAsText(ZQXString& text) override;
    void ReadAsText() override { iAsText = 1; }
    void UnpackBody(BodyUnpack unpack) override { lpUnpack = unpack; }
    std::shared_ptr<ZQXAnswerText> TakeBodyText() override;
    void TakeBody(ZQXDataBuf& body, ZQXPeerHold& hold) override;
    int Cancel() override;

    // For the worker
    void Reset();
    int BuildHeader(); // 0, or -1 (state -1, no request text)
    int ReadRequestHeader(void* buf, int max);
    int ReadRequestContent(void* buf, int max);
    int ParseResponseHead(const void* data, int n);
    int ParseResponseContent(const void* data, int n); // n == 0: the data has ended
    int GetState() const { return iState.load(); }
    int SetState(int s); // a cancelled stub stays cancelled
    // SetState(STATE_FAILED) noting what exactly failed (a static text).
    int Fail(const char* detail);
    // Fail for an answer refused at iMaxBody, or at another bound of bytes
    // named so.
    int FailOverBound(const char* detail);
    int FailOverBound(const char* detail, int64_t bound, const char* name);
    // The refusal of an answer over its bound, naming it: "the body passes
    // its bound of 256 KiB (the ad answer)".
    std::string BoundRefusal() const;
    // Why a failed request failed, in words for a person: from the state it
    // was in (resolving, connecting, sending, receiving, or refused before
    // it started).
    const char* FailureReason() const;
    // What exactly failed, when the stage knew (a malformed answer, the
    // certificate the TLS layer refused, a server too slow); "" otherwise.
    const char* FailureDetail() const;
    void SetRequest(ZQXHttpRequest* request) { lpRequest = request; }
    int GetProxy(ZQXString& host, int& port);
    // The inflating a worker is to run (STATE_INFLATING), else null.
    std::shared_ptr<ZQXHttpInflate> InflateJob() const;
    bool InflateDone() const;
    // Engine thread, once the job ran: the body inflated and STATE_DONE, or
    // the request failed.
    int FinishInflate();

protected:
    ZQXGenHttpHubStub();
    ~ZQXGenHttpHubStub() override = default;

private:
    int ParseStatusLine(const ZQXString& status);
    int ParseHeadText(const ZQXString& head);
    int ParseChunks();
    int Complete();      // inflates when coded; state 10 (12 inflating elsewhere), or -1 when that fails
    void StartInflate(); // a coded body, or one read as text, moves into lpInflate
    std::shared_ptr<ZQXHttpInflate> lpInflate;
    // 0 when the body's block has grown for more bytes: the peers' budget
    // has room for it (answers each within their bound could pass the
    // memory limit together) and the memory budget admits the block; else
    // the request fails naming the bound it would pass.
    int RoomForBody(int64_t more);
    int FailOverPeersBound();
    int FailForMemory();
};

// The hub: two lanes of queued stubs, a dedicated worker for lane 0 and a
// pool for lane 1. Engine thread only; its owner deletes it.
//
// Lane 1 is first come, first served on the configured pool, and one
// machine (the URL's host by its address, however it is spelled, whatever
// its port and user info) holds at most the configured count of workers, so its requests run as many at
// once as the pool has workers, in queue order; past kMaxSharedWorkers busy
// workers only hosts holding none may start; a request to a host holding
// no worker starts at once on a worker of its own when none is idle. So
// slow or hostile servers, on as many ports as they like, hold a bounded
// share of the pool and never stall requests to other machines; the pool
// never exceeds kMaxPoolWorkers threads. A numeric host is its address
// ("127.1", "0x7f000001" and "127.0.0.1" are one machine); a name is looked
// up before its requests may start (a few lookups at a time, each given
// kNameLookupMs, then the name stands for itself) and stands for what it
// resolves to for kNameKeepMs.
class ZQXGenHttpHub : public ZQXHttpHub {
public:
    std::deque<ZQXRef<ZQXGenHttpHubStub>> iLane0;
    ZQXHttpWaitLine iLane1;
    ZQXHttpRequest* lpWorker = nullptr;
    ZQXVector iPool;
    int iPoolSize; // also the workers one machine may hold at once
    int iMaxBody; // given to every stub
    ZQXEngine* lpEngine;
    int64_t iSlowMs; // a pool request running this long no longer counts as holding its lane
    // Slow servers (trickling or silent) could hold every pool worker while
    // fresh requests wait: the pool then grows, up to this many workers.
    static constexpr int kMaxSharedWorkers = 8;
    // Every pool worker, those started for waiting hosts included.
    static constexpr int kMaxPoolWorkers = 16;
    static constexpr int kMaxNameLookups = 4;
    static constexpr int64_t kNameLookupMs = 2000;
    static constexpr int64_t kNameKeepMs = 60000;
    static constexpr size_t kMaxKnownNames = 256;
    // Requests waiting in both lanes at once; past it a request is refused
    // (no stub) with one line until the lanes have room again.
    static constexpr int kMaxWaiting = 65536;

    ZQXGenHttpHub(ZQXEngine* engine, int nWorkers);
    ~ZQXGenHttpHub() override;
    ZQXGenHttpHub(const ZQXGenHttpHub&) = delete;
    ZQXGenHttpHub& operator=(const ZQXGenHttpHub&) = delete;
    ZQXEngine* GetEngine() const override { return lpEngine; }

    ZQXHttpHubStub* Request(const ZQXString& url, ZQXHttpHubListener* listener, int value, unsigned long tag,
                            int lane, unsigned long flags) override;
    ZQXHttpHubStub* RequestToFile(const ZQXString& url, const ZQXString& path, ZQXHttpHubListener* listener,
                                  int value, unsigned long tag, int lane, unsigned long flags) override;
    ZQXHttpHubStub* RequestDetailed(const ZQXString& url, ZQXHttpHubListener* listener, int value,
                                    unsigned long tag, int lane, unsigned long flags) override;
    int Cancel() override;
    int GetCount() override;
    int IsBusy() override;
    int MaxBody() const override { return iMaxBody; }
    // Once per frame on the engine thread: hands queued stubs to idle workers.
    int Update() override;
    void SetPageURL(const ZQXString& url, bool remoteApp) override { iReach.SetPage(url, remoteApp); }
    bool PageWidens(const ZQXString& url) const override { return iReach.Widens(url); }
    void IssuePageTicket(ZQXPageTicket& ticket) override { ticket = iReach.Issue(); }
    void SetRequestTicket(ZQXHttpHubStub* stub, const ZQXPageTicket& ticket) override;

    // The host key of url: its host without port and user info (one machine
    // however many ports it serves on): a numeric host as its address's
    // text, a name in lower case.
    static ZQXString HostKey(const ZQXString& url);
    // The machine of a host's addresses: its lowest IPv4 address (one
    // mapped into IPv6 included), else its lowest IPv6 address, as text.
    static std::string MachineOf(const PlatformAddresses& addrs);
    // Busy pool workers serving host (all busy ones for an empty host).
    int Holding(const ZQXString& host) const;

private:
    // The host each pool worker was last given, index for index with iPool.
    std::vector<ZQXString> iPoolHosts;
    ZQXPageReach iReach;
    // Names being looked up, and the machines of names looked up lately.
    struct NameLookup {
        std::string name;
        PlatformResolution* lookup;
        int64_t startMs;
    };
    std::vector<NameLookup> iLookups;
    struct KnownName {
        std::string machine;
        int64_t atMs;
    };
    std::map<std::string, KnownName> iKnownNames;
    int iRefusedLogged = 0; // the refusal at kMaxWaiting has its line
    // Starts lookups of the names lane 1's requests wait for while there is
    // a slot; a name known lately gives its requests their machine at once.
    void KeyWaitingStubs();
    void FinishLookups();

    ZQXGenHttpHubStub* Queue(const ZQXString& url, ZQXHttpHubListener* listener, int value, unsigned long tag,
                             int lane, unsigned long flags, int kind);
    // Hands the first live stub of lane 0 to the dedicated worker; cancelled
    // stubs waiting at the head are dropped on the way.
    void Dispatch();
    // Hands pool worker i the first live stub of lane 1 whose host may start.
    void DispatchPool(int i);
    // Whether a queued request to host may take one more pool worker.
    bool MayStart(const ZQXString& host) const;
    // Adds a pool worker when a request that may start waits and every pool
    // worker is held by a request older than iSlowMs.
    void GrowForWaitingWork();
    // A request to a host that holds no worker starts at once on a new
    // worker when none is idle.
    void StartWaitingHosts();
    void AddWorker();
    // Gives back the workers grown beyond the configured size that found no
    // work, so the pool returns to its configured size.
    void ShrinkWhenIdle();
};
