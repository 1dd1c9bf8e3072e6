/*
 * Holds one application's login to the social network and paces the requests made under it. A
 * login comes in through Begin or is restored by Resume, is mirrored into a defaults file by Save,
 * and ends in Logout, which also clears cookies and the saved values. Requests enter through
 * PerformRequest, which starts them or queues them once a burst is used up; the queue moves only
 * while Poll keeps being called. The defaults path and SetPlayers must be set before Resume, Begin
 * or Logout, since they decide whether the file is touched.
 */
#include "SNSession.h"

#include <algorithm>

#include "SNDefaults.h"
#include "SNRequest.h"
#include "SNSessionValues.h"
#include "UICookieStorage.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"

namespace {

const char* const kUserIdKey = "SNUserId";
const char* const kSessionKeyKey = "SNSessionKey";
const char* const kSessionSecretKey = "SNSessionSecret";
const char* const kExpiresKey = "SNSessionExpires";

// Guards gShared and gEndpoints. It is not recursive, so the functions that take it must not call
// one another while holding it.
std::mutex gSharedLock;
// Weak, so this slot does not keep a session alive: someone must hold the pointer the factory
// functions return, and Session() gives null once the last holder lets go.
std::weak_ptr<SNSession> gShared;
SNEndpoints gEndpoints;

} // namespace

std::shared_ptr<SNSession> SNSession::SessionForApplication(const std::string& key, const std::string& secret,
                                                            SNSessionDelegate* delegate) {
    auto session = std::make_shared<SNSession>(key, secret, "");
    session->AddDelegate(delegate);
    if (!Session()) SetSession(session);
    return session;
}

std::shared_ptr<SNSession> SNSession::SessionForApplicationProxy(const std::string& key, const std::string& proxy,
                                                                 const ZQXPageTicket& proxyRule,
                                                                 SNSessionDelegate* delegate) {
    auto session = std::make_shared<SNSession>(key, "", proxy);
    session->iProxyRule = proxyRule;
    session->AddDelegate(delegate);
    if (!Session()) SetSession(session);
    return session;
}

std::shared_ptr<SNSession> SNSession::Session() {
    std::lock_guard<std::mutex> g(gSharedLock);
    return gShared.lock();
}

void SNSession::SetSession(const std::shared_ptr<SNSession>& session) {
    std::lock_guard<std::mutex> g(gSharedLock);
    gShared = session;
}

void SNSession::SetEndpoints(const SNEndpoints& endpoints) {
    std::lock_guard<std::mutex> g(gSharedLock);
    gEndpoints = endpoints;
}

SNEndpoints SNSession::Endpoints() {
    std::lock_guard<std::mutex> g(gSharedLock);
    return gEndpoints;
}

SNSession::SNSession(const std::string& key, const std::string& secret, const std::string& proxy)
    : sApiKey(key), sApiSecret(secret), sGetSessionProxy(proxy) {}

SNSession::~SNSession() = default; // the shared pointer to it expires by itself

void SNSession::SetHub(ZQXHttpHub* hub) {
    std::lock_guard<std::recursive_mutex> g(iLock);
    lpHub = hub;
}

ZQXHttpHub* SNSession::Hub() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return lpHub;
}

void SNSession::SetDefaultsPath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> g(iLock);
    sDefaultsPath = path;
}

// Passing true drops the separate cookie storage, so Cookies falls back to the shared one.
// Repeating false keeps the storage already made, with its cookies.
void SNSession::SetPlayers(bool players) {
    std::lock_guard<std::recursive_mutex> g(iLock);
    bPlayers = players;
    if (players)
        lpOwnCookies.reset();
    else if (!lpOwnCookies)
        lpOwnCookies = std::make_shared<UICookieStorage>();
}

std::shared_ptr<UICookieStorage> SNSession::Cookies() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return lpOwnCookies ? lpOwnCookies : UICookieStorage::Shared();
}

bool SNSession::IsConnected() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return iConnected;
}

std::string SNSession::ApiKey() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return sApiKey;
}

std::string SNSession::ApiSecret() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return sApiSecret;
}

std::string SNSession::GetSessionProxy() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return sGetSessionProxy;
}

ZQXPageTicket SNSession::SessionProxyRule() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return iProxyRule;
}

uint64_t SNSession::Uid() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return iUid;
}

std::string SNSession::SessionKey() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return sSessionKey;
}

std::string SNSession::SessionSecret() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return sSessionSecret;
}

int64_t SNSession::ExpirationDate() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return iExpirationDate;
}

void SNSession::AddDelegate(SNSessionDelegate* delegate) {
    std::lock_guard<std::recursive_mutex> g(iLock);
    // Null and repeated delegates are ignored, so none is told twice of one event. The list holds
    // bare pointers: a delegate must be removed before it is destroyed.
    if (delegate && std::find(iDelegates.begin(), iDelegates.end(), delegate) == iDelegates.end())
        iDelegates.push_back(delegate);
}

void SNSession::RemoveDelegate(SNSessionDelegate* delegate) {
    std::lock_guard<std::recursive_mutex> g(iLock);
    iDelegates.erase(std::remove(iDelegates.begin(), iDelegates.end(), delegate), iDelegates.end());
}

// Callers loop over this copy without the lock, so a callback may add or remove delegates without
// upsetting the loop; the change counts from the next copy.
std::vector<SNSessionDelegate*> SNSession::DelegatesCopy() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return iDelegates;
}

// Takes the values as given and, unlike Resume, calls no delegate. An empty key leaves the session
// unconnected, though the other values are stored.
void SNSession::Begin(uint64_t uid, const std::string& key, const std::string& secret, int64_t expires) {
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        iUid = uid;
        sSessionKey = key;
        iConnected = !key.empty();
        sSessionSecret = secret;
        iExpirationDate = expires;
    }
    Save();
}

// Collects the saved values in locals and assigns the members only after Check accepts them, so a
// false return leaves the current session as it was.
bool SNSession::Resume() {
    uint64_t uid;
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        if (sDefaultsPath.empty() || !bPlayers) return false;
        SNDefaults defaults(sDefaultsPath);
        int64_t saved = 0, expires = 0;
        if (!defaults.GetInt64(kUserIdKey, saved) || saved == 0) return false;
        bool hasExpiry = defaults.GetDate(kExpiresKey, expires);
        // Save removes the date when the expiry is 0, so a missing one means the session does not
        // expire, while a stored one must lie in the future.
        if (hasExpiry && expires <= ZQXDate::NowTime()) return false;
        SNSessionValues values;
        // A negative saved number wraps to one above 2^63 - 1, which Check refuses: -1 becomes
        // 2^64 - 1.
        values.uid = static_cast<uint64_t>(saved);
        defaults.GetString(kSessionKeyKey, values.sessionKey);
        defaults.GetString(kSessionSecretKey, values.sessionSecret);
        values.expiresMs = hasExpiry ? expires : 0;
        const std::string refused = values.Check(ZQXDate::NowTime());
        if (!refused.empty()) {
            ZQX_DPF(2, "<SocialNet> the saved session was refused: %s", refused.c_str());
            return false;
        }
        iUid = uid = values.uid;
        sSessionKey = values.sessionKey;
        iConnected = true;
        sSessionSecret = values.sessionSecret;
        iExpirationDate = values.expiresMs;
    }
    for (SNSessionDelegate* d : DelegatesCopy())
        d->SessionDidLogin(this, uid);
    return true;
}

void SNSession::Save() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    if (sDefaultsPath.empty() || !bPlayers) return;
    SNDefaults defaults(sDefaultsPath);
    // Each value is either written or removed, so nothing of an earlier session stays behind. A
    // session without a secret, for example, erases the secret saved by the one before it.
    if (iUid)
        defaults.SetInt64(kUserIdKey, static_cast<int64_t>(iUid));
    else
        defaults.Remove(kUserIdKey);
    if (iConnected)
        defaults.SetString(kSessionKeyKey, sSessionKey);
    else
        defaults.Remove(kSessionKeyKey);
    if (!sSessionSecret.empty())
        defaults.SetString(kSessionSecretKey, sSessionSecret);
    else
        defaults.Remove(kSessionSecretKey);
    if (iExpirationDate)
        defaults.SetDate(kExpiresKey, iExpirationDate);
    else
        defaults.Remove(kExpiresKey);
    defaults.Synchronize();
}

void SNSession::Unsave() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    if (sDefaultsPath.empty() || !bPlayers) return;
    SNDefaults defaults(sDefaultsPath);
    for (const char* key : {kUserIdKey, kSessionKeyKey, kSessionSecretKey, kExpiresKey})
        defaults.Remove(key);
    defaults.Synchronize();
}

// The order matters: SessionWillLogout runs while the uid and key can still be read,
// SessionDidLogout after members, cookies and saved values are cleared. An unconnected session
// calls no delegate but still clears cookies and saved values, which may stem from an earlier
// launch.
void SNSession::Logout() {
    uint64_t uid = 0;
    bool connected;
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        connected = iConnected;
        uid = iUid;
    }
    if (connected) {
        for (SNSessionDelegate* d : DelegatesCopy())
            d->SessionWillLogout(this, uid);
        DeleteSocialNetCookies();
        {
            std::lock_guard<std::recursive_mutex> g(iLock);
            iUid = 0;
            iConnected = false;
            sSessionKey.clear();
            sSessionSecret.clear();
            iExpirationDate = 0;
        }
        Unsave();
        for (SNSessionDelegate* d : DelegatesCopy())
            d->SessionDidLogout(this);
    } else {
        DeleteSocialNetCookies();
        Unsave();
    }
}

void SNSession::CancelLogin() {
    // A cancel that arrives after the login succeeded must not be reported as a failed login.
    if (IsConnected()) return;
    for (SNSessionDelegate* d : DelegatesCopy())
        d->SessionDidNotLogin(this);
}

void SNSession::DeleteSocialNetCookies() {
    std::shared_ptr<UICookieStorage> own;
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        // The copied pointer keeps the storage alive if SetPlayers(true) drops it before Clear
        // runs.
        own = lpOwnCookies;
    }
    if (own)
        own->Clear();
    else
        UICookieStorage::Shared()->DeleteCookiesForURL(Endpoints().wwwURL + "login.php");
}

bool SNSession::PerformRequest(const std::shared_ptr<SNRequest>& request, bool enqueue) {
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        int64_t now = ZQXDate::NowTime();
        // The first call opens a window of kBurstMs and later calls only count up;
        // iLastRequestTime stays at the opening. With calls at 0, 500, 900 and 1200 ms, the first
        // three start and the fourth is refused; a call at 2000 opens a new window.
        if (!iHasLastRequest || now - iLastRequestTime >= kBurstMs) {
            iRequestBurstCount = 1;
            iHasLastRequest = true;
            iLastRequestTime = now; // the request's timestamp: it connects now
        } else if (++iRequestBurstCount > kBurstCalls) {
            // With enqueue false the refused request stays with the caller. FlushRequestQueue
            // needs this to put it back at the front, where queueing here would move it to the
            // end.
            if (enqueue) {
                iRequestQueue.push_back(request);
                StartFlushTimer();
            }
            return false;
        }
    }
    // Connect runs without the lock, but its place in the burst is already counted, so another
    // thread cannot take it.
    request->Connect();
    return true;
}

void SNSession::Dequeue(const SNRequest* request) {
    std::lock_guard<std::recursive_mutex> g(iLock);
    // Matched by address; a request that is not waiting, perhaps because it has already started,
    // changes nothing.
    iRequestQueue.erase(std::remove_if(iRequestQueue.begin(), iRequestQueue.end(),
                                       [request](const std::shared_ptr<SNRequest>& r) { return r.get() == request; }),
                        iRequestQueue.end());
}

int SNSession::QueuedCount() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return static_cast<int>(iRequestQueue.size());
}

// Callers hold iLock. A time already pending is kept, so further queued requests do not push the
// flush back. A window opened at 10000 ms makes it due at 12000.
void SNSession::StartFlushTimer() {
    if (iTimerDue < 0) iTimerDue = iLastRequestTime + kBurstMs;
}

void SNSession::Watch(const std::shared_ptr<SNRequest>& request) {
    std::lock_guard<std::recursive_mutex> g(iLock);
    iRunning.push_back(request);
}

void SNSession::Poll() {
    std::vector<std::shared_ptr<SNRequest>> running;
    bool flush = false;
    const int64_t now = ZQXDate::NowTime();
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        std::vector<std::weak_ptr<SNRequest>> still;
        // Requests that are gone or no longer loading drop out of the watch list here. The strong
        // pointers in running keep the others alive until their Poll returns, even if a callback
        // releases them.
        for (const std::weak_ptr<SNRequest>& w : iRunning)
            if (std::shared_ptr<SNRequest> r = w.lock())
                if (r->Loading()) {
                    running.push_back(r);
                    still.push_back(w);
                }
        iRunning.swap(still);
        if (iTimerDue >= 0 && now >= iTimerDue) {
            // Cleared before the flush, because StartFlushTimer leaves a pending time alone and a
            // flush that stops early has to set a new one.
            iTimerDue = -1;
            flush = true;
        }
    }
    // Outside the lock: a failing call's delegate may start new calls.
    for (const std::shared_ptr<SNRequest>& r : running)
        r->Poll(now);
    if (flush) FlushRequestQueue();
}

void SNSession::FlushRequestQueue() {
    for (;;) {
        std::shared_ptr<SNRequest> first;
        {
            std::lock_guard<std::recursive_mutex> g(iLock);
            if (iRequestQueue.empty()) return;
            first = iRequestQueue.front();
            iRequestQueue.erase(iRequestQueue.begin());
        }
        // With five waiting and a new window free, three start, the fourth is refused and returns
        // to the front ahead of the fifth, and the timer is set for the end of this window.
        if (!PerformRequest(first, false)) {
            std::lock_guard<std::recursive_mutex> g(iLock);
            iRequestQueue.insert(iRequestQueue.begin(), first); // still first in line
            StartFlushTimer();
            return;
        }
    }
}
