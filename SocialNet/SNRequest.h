#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "SNAnswerReading.h"
#include "SNValue.h"
#include "ZQXHttpHubStub.h"
#include "ZQXPageReach.h"

class SNRequest;
class SNSession;

// A call's failure (SNError): a connection failure (domain "http"), an
// answer with an error status (domain "http", code the status), no answer
// within the call's time limit (domain "http", code
// ZQXHttpExchange::kTimedOut), an answer that did not parse (domain "xml"),
// or the server's "error_response" (domain the REST server's host, code its
// "error_code", message its "error_msg", extra its "request_args").

// What a request tells its delegate; every call comes on the engine thread.
class SNRequestDelegate {
public:
    virtual ~SNRequestDelegate() = default;
    virtual void RequestLoading(SNRequest*) {}
    virtual void RequestDidReceiveResponse(SNRequest*, int /*status*/) {}
    // The answer is the delegate's to keep.
    virtual void RequestDidLoad(SNRequest*, SNValue /*answer*/) {}
    virtual void RequestDidFail(SNRequest*, const SNError&) {}
    virtual void RequestWasCancelled(SNRequest*) {}
};

// A parameter of a call: text, or another value (a number) that is sent
// but not signed.
struct SNParam {
    std::string text;
    bool isText = true;
};
typedef std::map<std::string, SNParam> SNParams;

// A file sent with a call: a PNG image or a data block.
struct SNDataParam {
    enum Kind { kNone, kImage, kData } kind = kNone;
    std::string bytes;
};

// One call of the social network's REST interface: completed, signed with
// MD5 and sent as a multipart POST through the engine's HTTP hub (or a GET
// with a query for the session proxy); the XML answer reaches the delegate.
// It keeps itself alive while its connection runs; the answer is then
// read off the engine thread and handed over by the session's Poll, to a
// request its owner still holds.
class SNRequest : public std::enable_shared_from_this<SNRequest>, public ZQXHttpHubListener {
public:
    static const char* const kApiVersion;
    static const char* const kFormat;
    static const char* const kUserAgent;
    static const char* const kBoundary;
    // A call that has no whole answer this long after it started fails,
    // however steadily its bytes trickle in.
    static constexpr int64_t kTimeLimitMs = 180000;

    static std::shared_ptr<SNRequest> RequestWithSession(const std::shared_ptr<SNSession>& session,
                                                         SNRequestDelegate* delegate = nullptr);
    ~SNRequest() override;

    // Completes and signs the parameters, then hands the request to the
    // session (which applies the burst limit).
    void Call(const std::string& method, const SNParams& params, const SNDataParam& data = SNDataParam());
    // A GET of url with the parameters as its query (as they are, but for
    // the bytes SNQueryValue escapes), through the session; it connects where rule lets
    // it (the rule of the page that chose url).
    void Post(const std::string& url, const SNParams& params, const ZQXPageTicket& rule);
    // Starts the connection (the session calls it).
    void Connect();
    // Ends a running connection (the delegate hears RequestWasCancelled)
    // and takes a call still waiting for the burst limit out of the queue.
    void Cancel();
    // Connecting, waiting for the answer or reading it.
    bool Loading() const { return lpStub != nullptr || lpExchange != nullptr || lpReading != nullptr; }
    // Made by a dialog on the main thread while the engine thread waits:
    // the call goes out on a thread of its own and is answered on the main
    // thread's run loop; a call over the burst limit tries again there once
    // the burst has passed, instead of waiting in the session's queue
    // (which the engine thread flushes).
    void SetOnMainThread(bool on) { iOnMainThread = on; }
    // When a running call's time is up (ms on the engine clock; 0 while
    // it is not running).
    int64_t Deadline() const { return iDeadline; }
    // Once a frame on the engine thread: hands an answer read by now to
    // the delegate, and ends a running call whose time is up as a failure.
    void Poll(int64_t now);
    std::string Description() const;

    const std::string& Url() const { return sUrl; }
    const std::string& Method() const { return sMethod; }
    const SNParams& Params() const { return iParams; }
    int64_t Timestamp() const { return iTimestamp; }
    void SetDelegate(SNRequestDelegate* delegate) { lpDelegate = delegate; }
    SNRequestDelegate* Delegate() const { return lpDelegate; }

    // The MD5 signature (32 lower-case hex digits) of the text parameters,
    // sorted by name without regard to case, followed by secret.
    static std::string GenerateSig(const SNParams& params, const std::string& secret);
    // The text that is signed (for the signature tables).
    static std::string SignedText(const SNParams& params, const std::string& secret);
    // The multipart body of params and data.
    static std::string PostBody(const SNParams& params, const SNDataParam& data);
    // url with the parameters as a query: "?" or "&", then key=value pairs.
    static std::string GetURL(const std::string& url, const SNParams& params);
    static bool IsSpecialMethod(const std::string& method);
    // https, or plain http to this machine only (a test server): where
    // secrets, session keys and passwords may go.
    static bool IsSecureOrLocal(const std::string& url);

    // ZQXHttpHubListener
    int OnHttpOpen(ZQXHttpHubStub* stub) override;
    int OnHttpError(ZQXHttpHubStub* stub) override;
    int OnHttpDone(ZQXHttpHubStub* stub) override;
    int OnHttpCancel(ZQXHttpHubStub* stub) override;

private:
    explicit SNRequest(const std::shared_ptr<SNSession>& session) : lpSession(session) {}
    void Fail(const SNError& error);
    void Finish(); // drops the connection and the self-reference
    void DropExchange(); // ends the main-thread form's call, which then reports nothing
    void HandleAnswer(int status, SNXMLHandler& answer);
    void TimeOut();
    void Send();
    void ConnectOnThread(const std::string& url);

    std::shared_ptr<SNSession> lpSession;
    SNRequestDelegate* lpDelegate = nullptr;
    ZQXPageTicket iRule; // none for the configured servers' calls
    std::string sUrl;
    std::string sMethod;
    SNParams iParams;
    SNDataParam iData;
    int64_t iTimestamp = 0;
    int64_t iDeadline = 0;
    bool iTimedOut = false; // the stub's cancel is the time limit's
    ZQXHttpHubStub* lpStub = nullptr; // one reference held while loading
    std::shared_ptr<SNRequest> lpSelf; // keeps this alive while loading
    bool iOnMainThread = false;
    std::shared_ptr<class ZQXHttpExchange> lpExchange; // the main-thread form's call
    std::shared_ptr<std::thread> lpThread;
    std::shared_ptr<std::atomic<bool>> lpThreadStop; // ends the main-thread form's reading
    unsigned iGeneration = 0;
    std::unique_ptr<SNAnswerReading> lpReading; // the engine thread's answer, read off it
};
