#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// A cookie storage of the web views, in memory only: one jar per domain. A
// cookie set for a domain goes to every host of that domain and its
// sub-domains; paths are not told apart. The player's dialogs and the ads
// share one (Shared()); a social session a page from a public address
// opened has one of its own, which goes with it.
//
// It keeps the limits of the cookie jars: a cookie's name and value
// together, the cookies of one domain (past them a cookie is refused), and
// the domains and bytes of every jar together (past them the least
// recently used jars are given up). Each answer's refusals make one line.
class UICookieStorage {
public:
    static const std::shared_ptr<UICookieStorage>& Shared();

    void SetCookie(const std::string& domain, const std::string& name, const std::string& value);
    // Takes the Set-Cookie lines of an answer from url's host (a Domain
    // attribute naming another site is ignored; Max-Age=0 deletes).
    void TakeSetCookies(const std::string& url, const std::string& headerLines);
    // The Cookie header's value for url ("" when no cookie applies).
    std::string CookieHeader(const std::string& url);
    // Deletes every cookie that would be sent to url's host.
    void DeleteCookiesForURL(const std::string& url);
    // Deletes every cookie.
    void Clear();
    std::string Cookie(const std::string& domain, const std::string& name);

    // "scheme://host[:port]/..." -> host, lower-cased.
    static std::string HostOf(const std::string& url);

private:
    struct Jar {
        std::map<std::string, std::string> cookies; // name -> value
        int64_t bytes = 0;
        uint64_t lastUse = 0;
    };
    // Puts the cookie in domain's jar (lower case, no leading dot), giving
    // up older jars for room; why not, or null. Locked.
    const char* Put(const std::string& domain, const std::string& name, const std::string& value);
    void Remove(const std::string& domain, const std::string& name); // locked
    // Gives up the least recently used jar but keep; false when none is left.
    // Counted for the answer's one line, which TellGivenUp logs.
    bool GiveUpOldest(const std::string& keep); // locked
    void TellGivenUp();                         // locked

    std::mutex iLock;
    std::map<std::string, Jar> iJars; // by domain
    int64_t iBytes = 0;               // every cookie's name, value and a record's overhead, as in a jar file
    uint64_t iUses = 0;               // a clock of uses, for the least recently used
    int iGivenUp = 0;                 // jars given up in the answer being taken
    std::string iFirstGivenUp;
};
