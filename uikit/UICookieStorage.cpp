#include "UICookieStorage.h"

#include <vector>

#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXShellText.h"

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// host is domain or one of its sub-domains.
bool Within(const std::string& host, const std::string& domain) {
    return host == domain ||
           (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
            host[host.size() - domain.size() - 1] == '.');
}

} // namespace

UICookieStorage* UICookieStorage::Shared() {
    static UICookieStorage storage;
    return &storage;
}

UICookieStorage::~UICookieStorage() {
    for (auto& j : iJars)
        j.second->Release();
}

std::string UICookieStorage::HostOf(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos) return "";
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    authority = authority.substr(authority.rfind('@') == std::string::npos ? 0 : authority.rfind('@') + 1);
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        return close == std::string::npos ? "" : ZQXToLowerAscii(authority.substr(1, close - 1));
    }
    return ZQXToLowerAscii(authority.substr(0, authority.find(':')));
}

void UICookieStorage::SetCookie(const std::string& domainIn, const std::string& name, const std::string& value) {
    std::string domain = ZQXToLowerAscii(domainIn);
    if (!domain.empty() && domain[0] == '.') domain.erase(0, 1);
    if (domain.empty() || name.empty()) return;
    std::lock_guard<std::mutex> hold(iLock);
    ZQXDomain*& jar = iJars[domain];
    if (!jar) {
        jar = ZQXDomain::Create();
        jar->sName = ZQXFromUtf8(domain);
    }
    jar->SetCookie(ZQXFromUtf8(name), ZQXFromUtf8(value), ZQXDate(0), 0);
    iNames[domain + '\n' + name] = name;
}

std::string UICookieStorage::Cookie(const std::string& domain, const std::string& name) {
    std::lock_guard<std::mutex> hold(iLock);
    auto it = iJars.find(ZQXToLowerAscii(domain));
    ZQXString value;
    if (it == iJars.end() || it->second->GetCookie(ZQXFromUtf8(name), value) != 0) return "";
    return ZQXToUtf8(value);
}

void UICookieStorage::TakeSetCookies(const std::string& url, const std::string& headerLines) {
    const std::string host = HostOf(url);
    size_t at = 0;
    while (at < headerLines.size()) {
        size_t end = headerLines.find('\n', at);
        const std::string line = headerLines.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? headerLines.size() : end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || ZQXToLowerAscii(Trim(line.substr(0, colon))) != "set-cookie")
            continue;
        std::vector<std::string> parts;
        std::string rest = line.substr(colon + 1);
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
                if (Within(host, d) && d.find('.') != std::string::npos) domain = d; // never another site's
            } else if (key == "max-age" && std::atol(val.c_str()) <= 0) {
                remove = true;
            }
        }
        const std::string name = parts[0].substr(0, eq);
        if (remove) {
            std::lock_guard<std::mutex> hold(iLock);
            auto jar = iJars.find(domain);
            if (jar != iJars.end()) jar->second->SetCookie(ZQXFromUtf8(name), ZQXString(), ZQXDate(1), 0);
            iNames.erase(domain + '\n' + name);
        } else {
            SetCookie(domain, name, parts[0].substr(eq + 1));
        }
    }
}

std::string UICookieStorage::CookieHeader(const std::string& url) {
    const std::string host = HostOf(url);
    std::lock_guard<std::mutex> hold(iLock);
    std::string header;
    for (const auto& n : iNames) {
        const std::string domain = n.first.substr(0, n.first.find('\n'));
        if (!Within(host, domain)) continue;
        ZQXString value;
        if (iJars[domain]->GetCookie(ZQXFromUtf8(n.second), value) != 0) continue;
        if (!header.empty()) header += "; ";
        header += n.second + "=" + ZQXToUtf8(value);
    }
    return header;
}

void UICookieStorage::DeleteCookiesForURL(const std::string& url) {
    const std::string host = HostOf(url);
    std::lock_guard<std::mutex> hold(iLock);
    for (auto it = iJars.begin(); it != iJars.end();) {
        if (Within(host, it->first)) {
            it->second->ClearCookies();
            const std::string prefix = it->first + '\n';
            for (auto n = iNames.begin(); n != iNames.end();)
                n = n->first.rfind(prefix, 0) == 0 ? iNames.erase(n) : std::next(n);
        }
        ++it;
    }
}
