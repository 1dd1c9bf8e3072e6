#include "ZQXPageReach.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "PlatformSocket.h"
#include "ZQXAddressScope.h"
#include "ZQXDebug.h"
#include "ZQXHttpHubStub.h"
#include "ZQXHttpText.h"
#include "ZQXShellText.h"
#include "ZQXThread.h"

struct ZQXPageOrigin {
    enum State { kUnknown, kLocal, kPublic };
    std::mutex lock;
    State state = kUnknown; // under lock
    std::string page;       // log-safe
    ZQXString jarHost;      // the URL up to the end of its host
    std::string host;       // lower case, brackets of an IPv6 literal removed
    int port = 80;
    std::set<int> publicPorts; // loopback ports the test harness calls public

    // The scope of each address of addrs, to be connected on onPort. An
    // address of one of this machine's own interfaces is this machine,
    // whatever its range: the interfaces are listed now, as they are.
    std::vector<ZQXAddressScope> Scopes(const PlatformAddresses& addrs, int onPort) const {
        PlatformAddresses own;
        own.AddOwnInterfaces(); // none listed: the ranges alone tell
        std::vector<ZQXAddressScope> scopes;
        for (int i = 0; i < addrs.Count(); ++i) {
            unsigned char bytes[16];
            const int length = addrs.BytesAt(i, bytes);
            ZQXAddressScope scope = zqxAddressScope(bytes, length);
            if (scope != ZQXAddressScope::kThisHost && IsOwn(own, bytes, length)) scope = ZQXAddressScope::kLoopback;
            if (scope == ZQXAddressScope::kLoopback && publicPorts.count(onPort)) scope = ZQXAddressScope::kPublic;
            scopes.push_back(scope);
        }
        return scopes;
    }
    bool AnyPublic(const PlatformAddresses& addrs, int onPort) const {
        for (ZQXAddressScope scope : Scopes(addrs, onPort))
            if (scope == ZQXAddressScope::kPublic) return true;
        return false;
    }

private:
    // An IPv4 address mapped into IPv6 is compared as the IPv4 address.
    static const unsigned char* Plain(const unsigned char* bytes, int& length) {
        static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (length == 16 && memcmp(bytes, kMapped, 12) == 0) {
            length = 4;
            return bytes + 12;
        }
        return bytes;
    }
    static bool IsOwn(const PlatformAddresses& own, const unsigned char* bytes, int length) {
        const unsigned char* plain = Plain(bytes, length);
        for (int i = 0; i < own.Count(); ++i) {
            unsigned char mine[16];
            int n = own.BytesAt(i, mine);
            const unsigned char* ours = Plain(mine, n);
            if (n == length && memcmp(ours, plain, n) == 0) return true;
        }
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

// Whether the address part of url (between "://" and the path) is only a
// host name or number and a port. Anything else (user info, ";", "%", "\\")
// is read differently by the desktop's browser than by SplitURL, and could
// name a machine the check never saw.
bool PlainAuthority(const std::string& url) {
    const size_t start = url.find("://");
    if (start == std::string::npos) return false;
    for (size_t i = start + 3; i < url.size(); ++i) {
        const char c = url[i];
        if (c == '/' || c == '?' || c == '#') break;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_' && c != ':' &&
            c != '[' && c != ']')
            return false;
    }
    return true;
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

// The URL up to where its host ends (the first "/", ";", "?" or "#" after
// the scheme), the name its pages' cookie jar goes by.
ZQXString JarHostOf(const ZQXString& url) {
    const int mark = url.IndexOf(ZQX_T("://"));
    for (int i = mark < 0 ? 0 : mark + 3; i < url.Len(); ++i) {
        const unsigned short c = url(i)[0];
        if (c == '/' || c == ';' || c == '?' || c == '#') return url.Left(i);
    }
    return url;
}

} // namespace

bool ZQXPageReach::Widens(const ZQXString& url) const {
    if (!lpOrigin) return false;
    ZQXString jarHost;
    {
        std::lock_guard<std::mutex> hold(lpOrigin->lock);
        if (lpOrigin->state == ZQXPageOrigin::kLocal) return false;
        jarHost = lpOrigin->jarHost;
    }
    ZQXHttpText::URLParts parts;
    ZQXHttpText::SplitURL(url, parts);
    return !parts.web || JarHostOf(url).ToLowerCase() != jarHost.ToLowerCase();
}

void ZQXPageReach::SetPage(const ZQXString& url, bool keepRemote) {
    ZQXHttpText::URLParts parts;
    ZQXHttpText::SplitURL(url, parts);
    bool ledFromPublic = false;
    if (lpOrigin) {
        std::lock_guard<std::mutex> hold(lpOrigin->lock);
        ledFromPublic = lpOrigin->state != ZQXPageOrigin::kLocal;
    }
    if (!parts.web) {
        if (!(ledFromPublic && keepRemote)) lpOrigin.reset(); // a page of this machine: no rule
        return;
    }
    auto origin = std::make_shared<ZQXPageOrigin>();
    origin->page = ZQXToUtf8(ZQXHttpUtils::LogSafeURL(url));
    origin->jarHost = JarHostOf(url);
    origin->publicPorts = PublicTestPorts();
    origin->port = parts.tls ? 443 : 80;
    if (parts.hasPort && ZQXHttpText::ParseDecimal(parts.port, 65535, origin->port) != 0) origin->port = 0;
    origin->host = Lower(ZQXToUtf8(parts.Machine()));
    PlatformAddresses numeric;
    if (ledFromPublic) {
        origin->state = ZQXPageOrigin::kPublic;
    } else if (numeric.AddNumeric(origin->host.c_str()) == 0) {
        origin->state = origin->AnyPublic(numeric, origin->port) ? ZQXPageOrigin::kPublic : ZQXPageOrigin::kLocal;
    }
    lpOrigin = origin;
}

bool ZQXPageTicket::Public() const {
    if (!lpOrigin) return false;
    std::lock_guard<std::mutex> hold(lpOrigin->lock);
    return lpOrigin->state != ZQXPageOrigin::kLocal;
}

std::string ZQXPageTicket::Page() const {
    return lpOrigin ? lpOrigin->page : std::string();
}

ZQXString ZQXPageTicket::JarHost() const {
    return lpOrigin ? lpOrigin->jarHost : ZQXString();
}

std::string ZQXPageTicket::OpenRefusal(const ZQXString& url) const {
    if (!Public()) return std::string();
    const std::string kOnly = "a page from a public address opens only http and https URLs of public addresses";
    ZQXHttpText::URLParts parts;
    ZQXHttpText::SplitURL(url, parts);
    if (!parts.web) return kOnly + " (this is none)";
    if (!PlainAuthority(ZQXToUtf8(url))) return kOnly + " (its address part holds more than a host and a port)";
    int port = parts.tls ? 443 : 80;
    if (parts.hasPort && ZQXHttpText::ParseDecimal(parts.port, 65535, port) != 0) return kOnly + " (its port is none)";
    const std::string host = Lower(ZQXToUtf8(parts.Machine()));
    PlatformAddresses addrs;
    if (addrs.AddNumeric(host.c_str()) != 0) {
        PlatformResolution* lookup = PlatformResolution::Start(host.c_str());
        int resolved = lookup ? 0 : -1;
        const auto start = std::chrono::steady_clock::now();
        while (resolved == 0 && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(kLookupMs)) {
            resolved = lookup->Poll(addrs);
            if (resolved == 0) ZQXThread::After(10);
        }
        if (lookup) lookup->Abandon();
        if (resolved != 1) return kOnly + " (" + host + " was not found)";
    }
    const std::vector<ZQXAddressScope> scopes = lpOrigin->Scopes(addrs, port);
    for (size_t i = 0; i < scopes.size(); ++i)
        if (scopes[i] != ZQXAddressScope::kPublic)
            return kOnly + " (" + host + " at " + addrs.TextAt(static_cast<int>(i)) + ", " +
                   zqxAddressScopeText(scopes[i]) + ")";
    return scopes.empty() ? kOnly + " (" + host + " has no address)" : std::string();
}

bool ZQXPageReach::LooksPublic(const ZQXString& url) {
    ZQXHttpText::URLParts parts;
    ZQXHttpText::SplitURL(url, parts);
    if (!parts.web) return false;
    ZQXPageOrigin origin;
    origin.publicPorts = PublicTestPorts();
    origin.port = parts.tls ? 443 : 80;
    if (parts.hasPort && ZQXHttpText::ParseDecimal(parts.port, 65535, origin.port) != 0) origin.port = 0;
    PlatformAddresses numeric;
    if (numeric.AddNumeric(Lower(ZQXToUtf8(parts.Machine())).c_str()) != 0) return true;
    return origin.AnyPublic(numeric, origin.port);
}

ZQXPageTicket ZQXPageReach::Issue() const {
    ZQXPageTicket ticket;
    ticket.lpOrigin = lpOrigin;
    return ticket;
}

const char* ZQXPageTicket::Filter(PlatformAddresses& addrs, const std::string& host, int port, const std::string& what,
                                  const std::function<bool()>& wanted) const {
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
    const std::vector<ZQXAddressScope> scopes = origin.Scopes(addrs, port);
    for (int i = 0; i < addrs.Count(); ++i) {
        if (scopes[i] == ZQXAddressScope::kPublic)
            allowed.Add(addrs.At(i), addrs.LengthAt(i));
        else if (refused < 0)
            refused = i;
    }
    if (refused < 0) return nullptr;
    const std::string address = addrs.TextAt(refused);
    ZQX_DPF(1, "Network refused: page %s may not reach %s (%s at %s port %d, %s): %s", origin.page.c_str(),
            what.c_str(), host.c_str(), address.c_str(), port, zqxAddressScopeText(scopes[refused]),
            kRefused);
    addrs.CopyFrom(allowed);
    return addrs.Count() == 0 ? kRefused : nullptr;
}
