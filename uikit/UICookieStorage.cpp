/*
 * Keeps web view cookies in one jar per domain and works out which go to a URL's host. Set-Cookie
 * lines and direct calls both end in Put, which enforces the limits and evicts the least recently
 * used jars; CookieHeader gathers the jars of the host and its parent domains and marks them as
 * used. Jars, byte total and eviction count are guarded by iLock: the public methods using them
 * take it, and the private ones expect it held, since the mutex is not recursive. iBytes must stay
 * the sum of the jars' bytes.
 */
#include "UICookieStorage.h"

#include <algorithm>
#include <vector>

#include "ZQXCookieLedger.h"
#include "ZQXDebug.h"
#include "ZQXDomain.h"
#include "ZQXShellText.h"

using namespace ZQXCookieLimits;

namespace {

// Put hands out this string's c_str(), so the text has to outlive the call.
const std::string kDomainFull =
    "the domain keeps " + std::to_string(kMaxCookiesPerHost) + " cookies already";

std::string Trim(const std::string& s) {
    // '\r' is dropped at the end, where splitting a CRLF answer at '\n' leaves it.
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// host is domain or one of its sub-domains.
bool Within(const std::string& host, const std::string& domain) {
    // For domain "b.c", host "a.b.c" matches but "ab.c" does not: the character before the suffix
    // must be a dot.
    return host == domain || (host.size() > domain.size() &&
                              host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
                              host[host.size() - domain.size() - 1] == '.');
}

// Put and Remove must both charge by this sum, or the byte totals drift.
int64_t RecordBytes(const std::string& name, const std::string& value) {
    return static_cast<int64_t>(name.size() + value.size()) + kRecordOverhead;
}

// A name or host as a log line shows it: a site may give kilobytes.
std::string Shown(const std::string& text) {
    const size_t kShown = 64;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

void LogRefused(const std::string& domain, const std::string& first, int count, const char* why) {
    const std::string more = count > 1 ? " and " + std::to_string(count - 1) + " more of the answer" : "";
    ZQX_DPF(1, "Web view cookie refused: domain %s, cookie %s%s: %s", Shown(domain).c_str(),
            Shown(first).c_str(), more.c_str(), why);
}

} // namespace

const std::shared_ptr<UICookieStorage>& UICookieStorage::Shared() {
    static const std::shared_ptr<UICookieStorage> storage = std::make_shared<UICookieStorage>();
    return storage;
}

std::string UICookieStorage::HostOf(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos) return "";
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User info goes first, up to the last '@': in "user:pw@Host:80" the cut at the first ':'
    // would otherwise return "user".
    authority = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    // A bracketed IPv6 address has colons of its own, so it is taken from between the brackets:
    // "[::1]:80" gives "::1". An unclosed bracket gives no host.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        return close == std::string::npos ? "" : ZQXToLowerAscii(authority.substr(1, close - 1));
    }
    return ZQXToLowerAscii(authority.substr(0, authority.find(':')));
}

bool UICookieStorage::GiveUpOldest(const std::string& keep) {
    auto oldest = iJars.end();
    // A linear scan for the smallest lastUse; keep is passed over so that Put cannot evict the jar
    // it is about to write.
    for (auto it = iJars.begin(); it != iJars.end(); ++it)
        if (it->first != keep && (oldest == iJars.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest == iJars.end()) return false;
    if (!iGivenUp++) iFirstGivenUp = oldest->first;
    iBytes -= oldest->second.bytes;
    iJars.erase(oldest);
    return true;
}

void UICookieStorage::TellGivenUp() {
    if (!iGivenUp) return;
    const std::string more = iGivenUp > 1 ? " and " + std::to_string(iGivenUp - 1) + " more domains" : "";
    ZQX_DPF(1,
            "Web view cookies given up: the cookies of %s%s, the least recently used: the web views' cookies "
            "hold %d domains or %d KiB already",
            Shown(iFirstGivenUp).c_str(), more.c_str(), kMaxHosts, static_cast<int>(kMaxTotalBytes >> 10));
    // Reset under the same lock, so the next call's line counts just its own evictions.
    iGivenUp = 0;
    iFirstGivenUp.clear();
}

const char* UICookieStorage::Put(const std::string& domain, const std::string& name,
                                 const std::string& value) {
    if (static_cast<int64_t>(name.size() + value.size()) > kMaxCookieBytes) return ZQXDomain::kTooLong;
    auto at = iJars.find(domain);
    const bool newDomain = at == iJars.end();
    int64_t was = 0;
    if (!newDomain) {
        auto cookie = at->second.cookies.find(name);
        if (cookie != at->second.cookies.end())
            was = RecordBytes(name, cookie->second);
        else if (static_cast<int>(at->second.cookies.size()) >= kMaxCookiesPerHost)
            return kDomainFull.c_str();
    }
    // A replacement is charged for the difference alone: a value going from 3 to 5 bytes grows the
    // jar by 2, and a shorter one makes this negative.
    const int64_t grows = RecordBytes(name, value) - was;
    // A new domain needs a free place as well as bytes, an existing one just bytes. Each turn
    // removes one other jar or returns, so the loop ends.
    while ((newDomain && static_cast<int>(iJars.size()) >= kMaxHosts) || iBytes + grows > kMaxTotalBytes)
        if (!GiveUpOldest(domain)) return "the web views' cookies are full";
    // A new domain's jar is created here, after room is made, so a refusal leaves no empty jar
    // behind.
    Jar& jar = iJars[domain];
    jar.cookies[name] = value;
    jar.bytes += grows;
    jar.lastUse = ++iUses;
    iBytes += grows;
    return nullptr;
}

void UICookieStorage::Remove(const std::string& domain, const std::string& name) {
    auto jar = iJars.find(domain);
    if (jar == iJars.end()) return;
    auto cookie = jar->second.cookies.find(name);
    if (cookie == jar->second.cookies.end()) return;
    const int64_t bytes = RecordBytes(name, cookie->second);
    jar->second.bytes -= bytes;
    iBytes -= bytes;
    jar->second.cookies.erase(cookie);
    // An empty jar would still count towards kMaxHosts, so it goes with its last cookie.
    if (jar->second.cookies.empty()) iJars.erase(jar);
}

void UICookieStorage::SetCookie(const std::string& domainIn, const std::string& name,
                                const std::string& value) {
    std::string domain = ZQXToLowerAscii(domainIn);
    if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
    if (domain.empty() || name.empty()) return;
    std::lock_guard<std::mutex> hold(iLock);
    if (const char* why = Put(domain, name, value)) LogRefused(domain, name, 1, why);
    TellGivenUp();
}

std::string UICookieStorage::Cookie(const std::string& domain, const std::string& name) {
    std::lock_guard<std::mutex> hold(iLock);
    // Looks in this exact domain, not its parents, and leaves the jar's lastUse as it was.
    auto jar = iJars.find(ZQXToLowerAscii(domain));
    if (jar == iJars.end()) return "";
    auto cookie = jar->second.cookies.find(name);
    return cookie == jar->second.cookies.end() ? "" : cookie->second;
}

void UICookieStorage::TakeSetCookies(const std::string& url, const std::string& headerLines) {
    const std::string host = HostOf(url);
    // The answer's refusals, told in one line: a site may send thousands.
    std::string refusedDomain, refusedFirst;
    const char* refusedWhy = nullptr;
    int refused = 0;
    std::lock_guard<std::mutex> hold(iLock);
    size_t at = 0;
    while (at < headerLines.size()) {
        size_t end = headerLines.find('\n', at);
        const std::string line =
            headerLines.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? headerLines.size() : end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || ZQXToLowerAscii(Trim(line.substr(0, colon))) != "set-cookie")
            continue;
        std::vector<std::string> parts;
        std::string rest = line.substr(colon + 1);
        // The <= gives even an empty rest one part, which parts[0] below relies on.
        for (size_t p = 0; p <= rest.size();) {
            size_t semi = rest.find(';', p);
            parts.push_back(Trim(rest.substr(p, semi == std::string::npos ? std::string::npos : semi - p)));
            if (semi == std::string::npos) break;
            p = semi + 1;
        }
        const size_t eq = parts[0].find('=');
        if (eq == std::string::npos || eq == 0) continue;
        std::string domain = host;
        bool remove = false;
        for (size_t i = 1; i < parts.size(); ++i) {
            const size_t e = parts[i].find('=');
            const std::string key = ZQXToLowerAscii(parts[i].substr(0, e));
            const std::string val = e == std::string::npos ? "" : parts[i].substr(e + 1);
            if (key == "domain") {
                std::string d = ZQXToLowerAscii(val);
                if (!d.empty() && d[0] == '.') d.erase(0, 1);
                // The attribute may widen the cookie to a parent domain that still holds a dot:
                // host "a.b.c" may set "b.c" but not "c". Otherwise the domain stays as it was, at
                // first the host.
                if (Within(host, d) && d.find('.') != std::string::npos) domain = d; // never another site's
            } else if (key == "max-age" && std::atol(val.c_str()) <= 0) {
                remove = true;
            }
        }
        if (domain.empty()) continue;
        const std::string name = parts[0].substr(0, eq);
        if (remove) {
            Remove(domain, name);
        } else if (const char* why = Put(domain, name, parts[0].substr(eq + 1))) {
            // The first refusal lends the line its domain, name and reason; later ones just raise
            // the count.
            if (!refused++) {
                refusedDomain = domain;
                refusedFirst = name;
                refusedWhy = why;
            }
        }
    }
    if (refused) LogRefused(refusedDomain, refusedFirst, refused, refusedWhy);
    TellGivenUp();
}

std::string UICookieStorage::CookieHeader(const std::string& url) {
    const std::string host = HostOf(url);
    std::lock_guard<std::mutex> hold(iLock);
    // The jars of host and of the domains above it, in the order of their names.
    std::vector<std::string> domains{host};
    for (size_t dot = host.find('.'); dot != std::string::npos; dot = host.find('.', dot + 1))
        domains.push_back(host.substr(dot + 1));
    std::sort(domains.begin(), domains.end());
    // Pointers into the map stay valid, as nothing is inserted or erased before the lock is
    // released.
    std::vector<Jar*> chain;
    for (const std::string& domain : domains) {
        auto jar = iJars.find(domain);
        if (jar != iJars.end()) chain.push_back(&jar->second);
    }
    std::string header;
    for (Jar* jar : chain) {
        jar->lastUse = ++iUses;
        for (const auto& cookie : jar->cookies) {
            if (!header.empty()) header += "; ";
            header += cookie.first + "=" + cookie.second;
        }
    }
    return header;
}

void UICookieStorage::DeleteCookiesForURL(const std::string& url) {
    const std::string host = HostOf(url);
    std::lock_guard<std::mutex> hold(iLock);
    for (auto it = iJars.begin(); it != iJars.end();) {
        // The jars of the host and its parents go, those of its sub-domains stay: for "a.b.c",
        // "b.c" is deleted and "x.a.b.c" kept.
        if (Within(host, it->first)) {
            iBytes -= it->second.bytes;
            it = iJars.erase(it);
        } else {
            ++it;
        }
    }
}

void UICookieStorage::Clear() {
    std::lock_guard<std::mutex> hold(iLock);
    iJars.clear();
    // The total has to fall with the jars, or Put would evict for bytes no longer held.
    iBytes = 0;
}
