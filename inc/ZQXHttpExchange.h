#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ZQXHttpHubStub.h"
#include "ZQXPageReach.h"

class ZQXGenHttpHubStub;
class ZQXHttpRequest;

// One HTTP request made synchronously on the calling thread over the
// engine's own client (https verified against the trusted certificates),
// for clients that live outside the engine's frame. Redirects to http and
// https URLs are followed, at most kMaxRedirects of them, and the URL of
// every answer that redirected is recorded. Failures are reported with the
// platform's URL error codes below, which callers show and compare.
//
// Each hop goes through the process's transport: the engine's client
// unless a program installed another (SetTransport), as a fuzz harness
// does to answer from memory, reaching no other machine.
class ZQXHttpExchange : private ZQXHttpHubListener {
public:
    // One hop's answer: its status, body, header lines ("Name: value", each
    // ended by CRLF) and Location ("" when none).
    struct Reply {
        int status = 0;
        std::string body;
        std::string headers;
        std::string location;
    };
    // Makes one hop of request to url: 0 with reply filled when an answer
    // came, else one of the codes below. Called on the thread that performs.
    typedef int (*Transport)(const ZQXHttpExchange& request, const std::string& url, Reply& reply);
    // Installs transport for every exchange of the process; null restores
    // the engine's own client.
    static void SetTransport(Transport transport);

    enum {
        kCancelled = -999,
        kBadURL = -1000,
        kTimedOut = -1001,
        kUnsupportedURL = -1002,
        kCannotFindHost = -1003,
        kCannotConnectToHost = -1004,
        kConnectionLost = -1005,
        kTooManyRedirects = -1007,
        kDataLengthExceedsMaximum = -1103, // the answer passed iMaxBody: Refusal() says so
        kSecureConnectionFailed = -1200,
    };
    static const int kMaxRedirects = 10;
    // The statuses whose Location is followed.
    static bool IsRedirect(int status) {
        return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    }

    std::string sMethod = "GET";
    std::vector<std::pair<std::string, std::string>> iHeaders; // sent as named, in this order
    std::string sBody;
    double fTimeout = 15.0; // seconds without progress before kTimedOut
    // Redirects followed at most; with 0 a redirect is the answer (its
    // status, and its target in Location()).
    int iMaxRedirects = kMaxRedirects;
    // Where every hop may connect: the rule of the page that chose the URL,
    // none for the engine's own clients.
    ZQXPageTicket iRule;
    // Bytes of one answer's body kept (after inflating), and the bound's
    // name for the refusal: the engine's default body limit unless the
    // client keeps less.
    int iMaxBody = kDefaultMaxBody;
    const char* sBodyBound = "HttpBodyLimit";
    static const int kDefaultMaxBody = 64 << 20;

    ZQXHttpExchange() = default;
    ~ZQXHttpExchange() override = default;
    ZQXHttpExchange(const ZQXHttpExchange&) = delete;
    ZQXHttpExchange& operator=(const ZQXHttpExchange&) = delete;

    // Makes the request: 0 when an answer came (whatever its status), else
    // one of the codes above.
    int Perform(const std::string& url);
    // From any thread: a running Perform ends with kCancelled.
    void Cancel();

    int Status() const { return iStatus; }
    const std::string& Body() const { return sReceived; }
    const std::vector<std::string>& Redirects() const { return iRedirects; }
    // The last answer's header lines ("Name: value", each ended by CRLF) and
    // its Location header ("" when none).
    const std::string& ResponseHeaders() const { return sHeaders; }
    const std::string& Location() const { return sLocation; }
    // Why an answer was refused at its bound (with kDataLengthExceedsMaximum),
    // naming the bound: "the body passes its bound of 256 KiB (the ad answer)".
    const std::string& Refusal() const { return sRefusal; }

    // location resolved against the URL base (absolute, "//host...",
    // "/path" or a path relative to base's folder).
    static std::string ResolveLocation(const std::string& base, const std::string& location);
    // The platform code of a request the client failed.
    static int ErrorCode(const ZQXGenHttpHubStub* stub);

private:
    // One request and its answer; worker is made by the first hop that
    // goes over the engine's client.
    int Hop(ZQXHttpRequest*& worker, const std::string& url, std::string& location);
    int HopOverNetwork(ZQXHttpRequest*& worker, const std::string& url, std::string& location);
    int OnHttpOpen(ZQXHttpHubStub* stub) override;
    int OnHttpDownload(ZQXHttpHubStub* stub) override;
    int OnHttpError(ZQXHttpHubStub* stub) override;
    int OnHttpDone(ZQXHttpHubStub* stub) override;
    int OnHttpCancel(ZQXHttpHubStub* stub) override;

    std::atomic<int> iCancelled{0};
    // The worker a running hop waits on, for Cancel to wake it.
    std::mutex iWaitLock;
    ZQXHttpRequest* lpWaitingOn = nullptr;
    int iEnded = 0; // 1 done, -1 failed
    bool iProgress = false;
    int iStatus = 0;
    std::string sReceived;
    std::vector<std::string> iRedirects;
    std::string sHeaders;
    std::string sLocation;
    std::string sRefusal;
};
