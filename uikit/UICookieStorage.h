#pragma once
#include <map>
#include <mutex>
#include <string>

class ZQXDomain;

// The shared cookie storage of the web views: one jar of the network
// library (ZQXDomain) per domain. A cookie set for a domain goes to every
// host of that domain and its sub-domains; paths are not told apart.
class UICookieStorage {
public:
    static UICookieStorage* Shared();
    ~UICookieStorage();

    void SetCookie(const std::string& domain, const std::string& name, const std::string& value);
    // Takes the Set-Cookie lines of an answer from url's host (a Domain
    // attribute naming another site is ignored; Max-Age=0 deletes).
    void TakeSetCookies(const std::string& url, const std::string& headerLines);
    // The Cookie header's value for url ("" when no cookie applies).
    std::string CookieHeader(const std::string& url);
    // Deletes every cookie that would be sent to url's host.
    void DeleteCookiesForURL(const std::string& url);
    std::string Cookie(const std::string& domain, const std::string& name);

    // "scheme://host[:port]/..." -> host, lower-cased.
    static std::string HostOf(const std::string& url);

private:
    std::mutex iLock;
    std::map<std::string, ZQXDomain*> iJars;      // by domain, each one reference
    std::map<std::string, std::string> iNames;    // domain + '\n' + name -> name (to list a jar)
};
