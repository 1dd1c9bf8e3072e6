#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ZQXPageReach.h"

class SNRequest;
class SNSession;
class UICookieStorage;
class ZQXHttpHub;

// What a session tells the objects that follow it.
class SNSessionDelegate {
public:
    virtual ~SNSessionDelegate() = default;
    virtual void SessionDidLogin(SNSession*, uint64_t /*uid*/) {}
    virtual void SessionDidNotLogin(SNSession*) {}
    virtual void SessionWillLogout(SNSession*, uint64_t /*uid*/) {}
    virtual void SessionDidLogout(SNSession*) {}
};

// The social network's server addresses. REST calls go to the secure one;
// the defaults are the service's, the shell may point them at another
// server (--social-server).
struct SNEndpoints {
    std::string apiURL = "http://api.socialnet.com/restserver.php";
    std::string apiSecureURL = "https://api.socialnet.com/restserver.php";
    std::string videoURL = "https://api-video.socialnet.com/restserver.php";
    // The web site of the log-in, permission and feed pages (passwords are
    // typed there: https, plain http only to this machine).
    std::string wwwURL = "https://www.socialnet.com/";
};

// One application's credentials and the logged-in user's session; keeps the
// session in the defaults file across launches and spaces the calls of its
// requests out: at most three start in any two seconds, the rest wait in a
// queue that a timer on the engine thread (Poll, once per frame) flushes.
//
// Script calls (engine thread) and the login (main thread) both use it:
// every member function takes the session's lock.
class SNSession : public std::enable_shared_from_this<SNSession> {
public:
    static const int64_t kBurstMs = 2000;
    static const int kBurstCalls = 3;

    static std::shared_ptr<SNSession> SessionForApplication(const std::string& key, const std::string& secret,
                                                            SNSessionDelegate* delegate);
    // The proxy is the page's choice: proxyRule is the rule of the page that
    // named it, which the token's way there follows.
    static std::shared_ptr<SNSession> SessionForApplicationProxy(const std::string& key, const std::string& proxy,
                                                                 const ZQXPageTicket& proxyRule,
                                                                 SNSessionDelegate* delegate);
    // The shared session: the first one made, until it goes.
    static std::shared_ptr<SNSession> Session();
    static void SetSession(const std::shared_ptr<SNSession>& session);
    // Process-wide server addresses.
    static void SetEndpoints(const SNEndpoints& endpoints);
    static SNEndpoints Endpoints();

    SNSession(const std::string& key, const std::string& secret, const std::string& proxy);
    ~SNSession();

    // Where requests go out, and the defaults file (empty: nothing is kept).
    void SetHub(ZQXHttpHub* hub);
    ZQXHttpHub* Hub();
    void SetDefaultsPath(const std::string& path);
    // Whether this is the player's session (the default). One that is not
    // (a page from a public address opened it) reads and writes nothing of
    // the defaults file, and its dialogs keep their cookies in a storage of
    // its own, never the player's: its logout ends it and empties that
    // storage only.
    void SetPlayers(bool players);
    // The cookie storage of its dialogs' web views: the shared one for the
    // player's session, its own for another.
    std::shared_ptr<UICookieStorage> Cookies();

    std::string ApiURL() const { return Endpoints().apiURL; }
    std::string ApiSecureURL() const { return Endpoints().apiSecureURL; }
    bool IsConnected();
    std::string ApiKey();
    std::string ApiSecret();
    std::string GetSessionProxy();
    ZQXPageTicket SessionProxyRule();
    uint64_t Uid();
    std::string SessionKey();
    std::string SessionSecret();
    int64_t ExpirationDate(); // ms since 1970; 0 when there is none
    void AddDelegate(SNSessionDelegate* delegate);
    void RemoveDelegate(SNSessionDelegate* delegate);

    void Begin(uint64_t uid, const std::string& key, const std::string& secret, int64_t expires);
    bool Resume();
    void Save();
    void Unsave();
    void Logout();
    void CancelLogin();
    // Deletes every cookie the shared cookie storage holds for the log-in
    // site's address; a session not the player's empties its own storage.
    void DeleteSocialNetCookies();

    // Starts request now or queues it behind the burst limit.
    void Send(const std::shared_ptr<SNRequest>& request) { PerformRequest(request, true); }
    bool PerformRequest(const std::shared_ptr<SNRequest>& request, bool enqueue);
    // Takes a waiting request out of the queue (a cancelled call never goes out).
    void Dequeue(const SNRequest* request);
    int QueuedCount();
    // A call of the engine thread that went out: Poll hands its answer to
    // its delegate once read, and ends it as failed
    // once its time limit has passed.
    void Watch(const std::shared_ptr<SNRequest>& request);
    // On the engine thread, once a frame: the running calls' time limits,
    // then the flush timer, which sends what waited once its time has come.
    void Poll();

private:
    void StartFlushTimer();
    void FlushRequestQueue();
    std::vector<SNSessionDelegate*> DelegatesCopy();

    std::recursive_mutex iLock;
    std::vector<SNSessionDelegate*> iDelegates; // not owned
    std::string sApiKey, sApiSecret, sGetSessionProxy;
    ZQXPageTicket iProxyRule;
    uint64_t iUid = 0;
    bool iConnected = false;
    std::string sSessionKey, sSessionSecret;
    int64_t iExpirationDate = 0;
    std::vector<std::shared_ptr<SNRequest>> iRequestQueue;
    std::vector<std::weak_ptr<SNRequest>> iRunning; // watched for their time limit
    bool iHasLastRequest = false;
    int64_t iLastRequestTime = 0;
    int iRequestBurstCount = 0;
    int64_t iTimerDue = -1; // -1: no flush pending
    ZQXHttpHub* lpHub = nullptr;
    std::string sDefaultsPath;
    bool bPlayers = true;
    std::shared_ptr<UICookieStorage> lpOwnCookies; // a session not the player's
};
