#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ZQXString.h"

class PlatformAddresses;
struct ZQXPageOrigin;

// Keeps a page from the internet off the player's own machine and home
// network: while the running application's page comes from a public
// address, the requests it makes (through every door: XMLHttpRequest,
// remote calls, the data channel, posts, downloads, the files its pages
// load, the social session proxy it names) connect to public addresses
// only. Pages from this machine or a private network, and the engine's own
// clients on their configured servers, reach anything, as before.
//
// The test harness may name loopback ports whose servers count as public
// (ZQX_PUBLIC_TEST_PORTS="8001,8002" in the environment): that only ever
// refuses more, and no page can set it.
//
// The addresses of this machine's own interfaces count as this machine,
// whatever range they lie in: a public page reaches no server here
// through them either.

// What one request carries from the page that made it, checked on the
// thread that connects, against the addresses it is about to connect to.
class ZQXPageTicket {
public:
    ZQXPageTicket() = default; // no rule: a local page, or one of the engine's own clients
    bool Limited() const { return lpOrigin != nullptr; }
    // Whether the page came from a public address, or from one not told yet
    // (what cannot be told is limited).
    bool Public() const;
    // The page's URL as log lines show it, and the host its pages keep their
    // cookies under ("scheme://host:port"); empty without a rule.
    std::string Page() const;
    ZQXString JarHost() const;
    // Drops from addrs (just resolved for host, to be connected on port)
    // every address the page may not reach, after one log line naming
    // the page, the request (what), the address and the reason; gives
    // the reason when none is left, else null. An origin known only by
    // name is looked up here the first time (wanted() false gives up).
    const char* Filter(PlatformAddresses& addrs, const std::string& host, int port, const std::string& what,
                       const std::function<bool()>& wanted) const;
    // Why the page may not have the player's desktop open url (shellExec),
    // or empty: a page from a public address opens only http and https URLs
    // whose host (looked up now, within the lookup's time) lies at public
    // addresses, by the very rule its requests keep.
    std::string OpenRefusal(const ZQXString& url) const;

private:
    friend class ZQXPageReach;
    std::shared_ptr<ZQXPageOrigin> lpOrigin;
};

// The rule's keeper: the hub holds one and issues a ticket with each request.
class ZQXPageReach {
public:
    ZQXPageReach() = default;
    ZQXPageReach(const ZQXPageReach&) = delete;
    ZQXPageReach& operator=(const ZQXPageReach&) = delete;

    // Engine thread: the running application's root page. An http or https
    // page is classified by its host (numeric at once, a name by the first
    // address a request learns); another scheme lifts the rule. A page that
    // an http page from a public address (or one not yet known) led to
    // counts as public too, and so does a page of another scheme it led to
    // while the application keeps remote rights (keepRemote: a page the
    // remote application could have written or downloaded).
    void SetPage(const ZQXString& url, bool keepRemote = false);
    // Engine thread: whether url as the root page would lift the rule of a
    // page from a public address or move it to another host.
    bool Widens(const ZQXString& url) const;
    // Engine thread: the rule for a request made now.
    ZQXPageTicket Issue() const;
    // Whether url is an http or https page of a public address as the rule
    // tells it without a lookup: a numeric host by its range, a name as
    // public (what cannot be told is counted so).
    static bool LooksPublic(const ZQXString& url);

private:
    std::shared_ptr<ZQXPageOrigin> lpOrigin;
};
