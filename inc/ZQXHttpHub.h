#pragma once
#include "ZQXLimits.h"

class ZQXEngine;
class ZQXPageTicket;
class ZQXString;
class ZQXHttpHubListener;
class ZQXHttpHubStub;

// The engine's HTTP client: one dedicated worker for lane 0 and a pool of
// workers for lane 1. The engine creates it with three pool workers and
// deletes it in FreeEngine.
class ZQXHttpHub {
public:
    virtual ~ZQXHttpHub() = default;
    // The engine the hub serves (null for one of its own, as a tool's).
    virtual ZQXEngine* GetEngine() const { return nullptr; }

    // Cancels every queued and running request of both lanes, so no listener
    // callback reaches a script runtime that is about to go away.
    virtual int Cancel() = 0;
    // Per-frame dispatch on the engine thread: hands queued requests to idle
    // workers.
    virtual int Update() = 0;
    // 1 while a worker is busy or requests are pending, else 0.
    virtual int IsBusy() = 0;
    // Bytes of one answer body its requests keep (HttpBodyLimit), for
    // clients that fetch beside it and keep the same bound.
    virtual int MaxBody() const { return static_cast<int>(ZQXLimits::kHttpBodyMiB) << 20; }

    // ---- Requests: added by the network library (ZQXHttpHubStub.h) ----
    // Request queues url on lane 0 (one request at a time) or any other lane
    // (the pool). The returned stub is borrowed: keep it past the current frame
    // only with a reference of your own. value, tag and flags stay with the
    // stub for the client; RequestToFile records path and RequestDetailed
    // marks the stub, and neither changes how the request is made.
    // A hub that makes no requests (a stand-in) queues nothing: null and 0.
    // Null too for a request refused because too many wait already.
    virtual ZQXHttpHubStub* Request(const ZQXString&, ZQXHttpHubListener*, int, unsigned long, int,
                                    unsigned long) {
        return nullptr;
    }
    virtual ZQXHttpHubStub* RequestToFile(const ZQXString&, const ZQXString&, ZQXHttpHubListener*, int,
                                          unsigned long, int, unsigned long) {
        return nullptr;
    }
    virtual ZQXHttpHubStub* RequestDetailed(const ZQXString&, ZQXHttpHubListener*, int, unsigned long, int,
                                            unsigned long) {
        return nullptr;
    }
    // Requests waiting in both lanes (not those already with a worker).
    virtual int GetCount() { return 0; }
    // The running application's root page: while it comes from a public
    // address, the requests pages make reach public addresses only
    // (ZQXPageReach.h). The UI environment sets it as the page loads;
    // remoteApp: the application keeps remote rights (ZQXFileLoader).
    virtual void SetPageURL(const ZQXString&, bool /*remoteApp*/) {}
    // Whether url as the root page would lift or move the rule of a page
    // from a public address (another scheme, another host).
    virtual bool PageWidens(const ZQXString&) const { return false; }
    // Sets ticket to the rule for a connection the page makes now (the data
    // channel's, an address a page hands a client); a hub without pages
    // leaves it without a rule.
    virtual void IssuePageTicket(ZQXPageTicket&) {}
    // Puts a request just queued under ticket instead of the rule of the
    // page running now: an empty ticket for the engine's own clients on
    // their configured servers, the ticket of the page that chose the
    // address otherwise.
    virtual void SetRequestTicket(ZQXHttpHubStub*, const ZQXPageTicket&) {}
    // ---- end of the network library's block ----
};
