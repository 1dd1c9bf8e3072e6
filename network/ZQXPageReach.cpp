#include "ZQXPageReach.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>

#include "PlatformSocket.h"
#include "ZQXAddressScope.h"
#include "ZQXDebug.h"
#include "ZQXHttpHubStub.h"
#include "ZQXShellText.h"
#include "ZQXThread.h"

struct ZQXPageOrigin {
    enum State { kUnknown, kLocal, kPublic };
    std::mutex lock;
    State state = kUnknown; // under lock
    std::string page;       // log-safe
    std::string host;       // lower case, brackets of an IPv6 literal removed
    int port = 80;
    std::set<int> publicPorts; // loopback ports the test harness calls public

    ZQXAddressScope Scope(const PlatformAddresses& addrs, int i, int onPort) const {
        unsigned char bytes[16];
        const ZQXAddressScope scope = zqxAddressScope(bytes, addrs.BytesAt(i, bytes));
        if (scope == ZQXAddressScope::kLoopback && publicPorts.count(onPort)) return ZQXAddressScope::kPublic;
        return scope;
    }
    bool AnyPublic(const PlatformAddresses& addrs, int onPort) const {
        for (int i = 0; i < addrs.Count(); ++i)
            if (Scope(addrs, i, onPort) == ZQXAddressScope::kPublic) return true;
        return false;
    }
};

namespace {

const char kRefused[] = "refused: a page from a public address reaches nothing on the player's own machine or network";
// A lookup of the page's own host gives up after this long.
const int64_t kLookupMs = 10000;

std::set<int> PublicTestPorts() {
    std::set<int> ports;
    const char* list = std::getenv("ZQX_PUBLIC_TEST_PORTS");
    for (const char* at = list; at && *at;) {
        char* end = nullptr;
        const long port = std::strtol(at, &end, 10);
        if (end == at) break;
        if (port > 0 && port < 65536) ports.insert(static_cast<int>(port));
        at = *end == ',' ? end + 1 : end;
    }
    return ports;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Whether the page's own host resolves to a public address now; a name
// that does not resolve counts as public (what cannot be told is limited).
bool HostLooksPublic(const ZQXPageOrigin& origin, const std::function<bool()>& wanted) {
    PlatformAddresses addrs;
    PlatformResolution* lookup = PlatformResolution::Start(origin.host.c_str());
    int resolved = lookup ? 0 : -1;
    const auto start = std::chrono::steady_clock::now();
    while (resolved == 0 && wanted() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kLookupMs)) {
        resolved = lookup->Poll(addrs);
        if (resolved == 0) ZQXThread::After(10);
    }
    if (lookup) lookup->Abandon();
    return resolved != 1 || origin.AnyPublic(addrs, origin.port);
}

} // namespace

void ZQXPageReach::SetPage(const ZQXString& url) {
    const std::string text = ZQXToUtf8(url);
    const std::string scheme = Lower(text.substr(0, 8));
    const size_t after = scheme.rfind("http://", 0) == 0 ? 7 : scheme.rfind("https://", 0) == 0 ? 8 : 0;
    bool ledFromPublic = false;
    if (lpOrigin) {
        std::lock_guard<std::mutex> hold(lpOrigin->lock);
        ledFromPublic = lpOrigin->state != ZQXPageOrigin::kLocal;
    }
    if (after == 0) {
        lpOrigin.reset(); // a page of this machine: no rule
        return;
    }
    auto origin = std::make_shared<ZQXPageOrigin>();
    origin->page = ZQXToUtf8(ZQXHttpUtils::LogSafeURL(url));
    origin->publicPorts = PublicTestPorts();
    std::string authority = text.substr(after, text.find_first_of("/?#;\\", after) - after);
    authority = Lower(authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1));
    const size_t close = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    origin->port = after == 8 ? 443 : 80;
    if (colon != std::string::npos && (close == std::string::npos || colon > close)) {
        origin->port = std::atoi(authority.c_str() + colon + 1);
        authority.resize(colon);
    }
    if (authority.size() >= 2 && authority.front() == '[' && authority.back() == ']')
        authority = authority.substr(1, authority.size() - 2);
    origin->host = authority;
    PlatformAddresses numeric;
    if (ledFromPublic) {
        origin->state = ZQXPageOrigin::kPublic;
    } else if (numeric.AddNumeric(authority.c_str()) == 0) {
        origin->state = origin->AnyPublic(numeric, origin->port) ? ZQXPageOrigin::kPublic : ZQXPageOrigin::kLocal;
    }
    lpOrigin = origin;
}

ZQXPageReach::Ticket ZQXPageReach::Issue() const {
    Ticket ticket;
    ticket.lpOrigin = lpOrigin;
    return ticket;
}

const char* ZQXPageReach::Ticket::Filter(PlatformAddresses& addrs, const std::string& host, int port,
                                         const std::string& what, const std::function<bool()>& wanted) const {
    if (!lpOrigin) return nullptr;
    ZQXPageOrigin& origin = *lpOrigin;
    ZQXPageOrigin::State state;
    {
        std::lock_guard<std::mutex> hold(origin.lock);
        state = origin.state;
    }
    if (state == ZQXPageOrigin::kUnknown) {
        // A request to the page's own host learns from the very addresses
        // it connects to; any other looks the page's host up once.
        const bool own = Lower(host) == origin.host && port == origin.port;
        const bool isPublic = own ? origin.AnyPublic(addrs, port) : HostLooksPublic(origin, wanted);
        if (!wanted()) return nullptr;
        std::lock_guard<std::mutex> hold(origin.lock);
        if (origin.state == ZQXPageOrigin::kUnknown)
            origin.state = isPublic ? ZQXPageOrigin::kPublic : ZQXPageOrigin::kLocal;
        state = origin.state;
    }
    if (state == ZQXPageOrigin::kLocal) return nullptr;
    PlatformAddresses allowed;
    int refused = -1;
    for (int i = 0; i < addrs.Count(); ++i) {
        if (origin.Scope(addrs, i, port) == ZQXAddressScope::kPublic)
            allowed.Add(addrs.At(i), addrs.LengthAt(i));
        else if (refused < 0)
            refused = i;
    }
    if (refused < 0) return nullptr;
    const std::string address = addrs.TextAt(refused);
    ZQX_DPF(1, "Network refused: page %s may not reach %s (%s at %s port %d, %s): %s", origin.page.c_str(),
            what.c_str(), host.c_str(), address.c_str(), port, zqxAddressScopeText(origin.Scope(addrs, refused, port)),
            kRefused);
    addrs.CopyFrom(allowed);
    return addrs.Count() == 0 ? kRefused : nullptr;
}
