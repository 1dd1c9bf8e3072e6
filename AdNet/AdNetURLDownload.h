#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "SNValue.h"
#include "ZQXMainThread.h"

class ZQXHttpExchange;
struct AdNetProfile;

// The ad client's one HTTP client: a request with the client's user agent
// and hashed device identifier, made either asynchronously (answered on the
// main thread, see ZQXMainThread) or synchronously on a background thread
// of its own (answered there). Its delegate chooses the two member
// functions that hear success (Data() holds the body) and failure (Error()
// says why). Failure codes, domain kErrorDomain: -1 the URL is empty or no
// URL, -2 no connection could be made, -3 the server answered 400 or more
// (in both modes), -4 the connection failed; a background request that
// failed reports the transport's own URL error code (ZQXHttpExchange). The
// error's message says why in words (the status, a refused secure
// connection, the time-out ...), fit for a log line.
class AdNetURLDownload : public std::enable_shared_from_this<AdNetURLDownload> {
public:
    static const char* const kErrorDomain; // "kAdNetURLDownloadErrorDomain"
    static const char* const kSDKBuild;    // "20100908"
    typedef std::function<void(AdNetURLDownload*)> Selector;

    static std::shared_ptr<AdNetURLDownload> Create() { return std::shared_ptr<AdNetURLDownload>(new AdNetURLDownload); }
    ~AdNetURLDownload();
    // Transfers still running on their own threads (their answer may be
    // delivered already while the thread closes its connection).
    static int RunningTransfers();
    // At exit: cancels every transfer and waits up to timeoutMs for their
    // threads to end, so none still runs while the program's statics (and
    // the TLS library) go. Their answers, posted to the main thread, are
    // left for the caller to drop. false when some still ran at the limit.
    static bool StopTransfers(int timeoutMs);

    template <class T>
    void SetDelegate(T* delegate, void (T::*success)(AdNetURLDownload*), void (T::*failure)(AdNetURLDownload*)) {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        lpDelegate = delegate;
        iSuccess = [delegate, success](AdNetURLDownload* d) { (delegate->*success)(d); };
        iFailure = [delegate, failure](AdNetURLDownload* d) { (delegate->*failure)(d); };
    }
    // The same, and the delegate is held until the answer has been handled
    // or the download is cancelled: the work in flight keeps what waits for
    // it alive, so a download dropped unanswered (at exit) takes its
    // delegate along instead of leaving the two holding each other.
    template <class T>
    void SetDelegate(const std::shared_ptr<T>& delegate, void (T::*success)(AdNetURLDownload*),
                     void (T::*failure)(AdNetURLDownload*)) {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        lpDelegate = delegate.get();
        iSuccess = [delegate, success](AdNetURLDownload* d) { (delegate.get()->*success)(d); };
        iFailure = [delegate, failure](AdNetURLDownload* d) { (delegate.get()->*failure)(d); };
    }
    // The same for a delegate that shared pointers own, not kept alive by
    // the download: one already gone hears nothing, and one answered on the
    // transfer's own thread is held through its selector (the main thread
    // may drop its last other reference meanwhile), then let go on the main
    // thread.
    template <class T>
    void SetDelegate(const std::weak_ptr<T>& delegate, void (T::*success)(AdNetURLDownload*),
                     void (T::*failure)(AdNetURLDownload*)) {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        lpDelegate = delegate.lock().get();
        iSuccess = Holding(delegate, success);
        iFailure = Holding(delegate, failure);
    }
    void* Delegate() const { return lpDelegate; }

    // A GET of url.
    void LoadContentsOfURLAtString(const std::string& url) { LoadContentsOfURLAtString(url, std::nullopt, ""); }
    // With a body: a POST of it, typed contentType (a form when empty).
    void LoadContentsOfURLAtString(const std::string& url, const std::optional<std::string>& body,
                                   const std::string& contentType);
    // Ends the request; no selector is called afterwards.
    void Cancel();
    std::string Description() const;

    const std::string& Identifier() const { return sIdentifier; }
    void SetIdentifier(const std::string& id) { sIdentifier = id; }
    const std::string& Data() const { return sData; }
    const SNError& Error() const { return iError; }
    const std::string& TargetURL() const { return sTargetURL; }
    void SetTargetURL(const std::string& url) { sTargetURL = url; }
    // The requested URL, replaced at each redirect by the URL that answered
    // with it.
    const std::string& RedirectFreeURL() const { return sRedirectFreeURL; }
    unsigned CachePolicy() const { return iCachePolicy; }
    void SetCachePolicy(unsigned policy) { iCachePolicy = policy; }
    const SNValue& UserInfo() const { return iUserInfo; }
    void SetUserInfo(const SNValue& info) { iUserInfo = info; }
    bool InBackground() const { return iInBackground; }
    void SetInBackground(bool background) { iInBackground = background; }
    // The bytes of an answer kept: the ad server's answers are small, so
    // kMaxAnswerBytes unless the download asks for more (a picture); a
    // longer answer fails the download with kDataLengthExceedsMaximum and
    // an error naming the bound.
    static const int kMaxAnswerBytes = 256 * 1024;
    static const int kMaxPictureBytes = 4 << 20;
    void SetMaxBody(int bytes, const char* boundName) {
        iMaxBody = bytes;
        sBodyBound = boundName;
    }
    // Seconds without progress before the request fails.
    double Timeout() const { return fTimeout; }
    void SetTimeout(double seconds) { fTimeout = seconds; }

    // The user agent, made from the shared profile on first use and kept.
    static const std::string& UserAgent();
    static std::string MakeUserAgent(const AdNetProfile& profile);
    // MD5 of the device identifier, 32 upper-case hex digits; "" without one.
    static std::string HashedISU();
    static std::string HashedISU(const std::string& identifier);
    // Percent-encodes text's UTF-8 bytes: only letters, digits, "-", "_",
    // "." and "~" stay as they are.
    static std::string EncodeURL(const std::string& text);
    // key=value pairs joined by "&", both percent-encoded, in the order of
    // the dictionary.
    static std::string QueryStringFromDictionary(const SNValue& dict);
    // The pairs of a query (pieces split at runs of "&" and ";"; a piece
    // without exactly one "=" or that does not decode is skipped), keys
    // lower-cased, both percent-decoded; a later key replaces an earlier one.
    static SNValue DictionaryFromQueryString(const std::string& query);
    // The text a value shows in a query.
    static std::string Describe(const SNValue& value);

private:
    AdNetURLDownload() = default;
    template <class T>
    static Selector Holding(const std::weak_ptr<T>& weak, void (T::*fn)(AdNetURLDownload*)) {
        return [weak, fn](AdNetURLDownload* d) {
            if (std::shared_ptr<T> held = weak.lock()) {
                (held.get()->*fn)(d);
                ZQXMainThread::Static()->ReleaseLater(std::move(held));
            }
        };
    }
    struct Prepared;
    std::shared_ptr<ZQXHttpExchange> StartExchange(const Prepared& request, unsigned& generation);
    // Reports the end of an exchange (nothing when it went stale).
    void Answer(const ZQXHttpExchange& exchange, unsigned generation, int result, bool background);
    void PerformRequest(const std::shared_ptr<Prepared>& request);
    void RunInBackground(const std::shared_ptr<Prepared>& request);
    void Finish(bool success); // calls the selector, on the calling thread
    void Fail(int code, const std::string& message);

    mutable std::recursive_mutex iLock;
    void* lpDelegate = nullptr;
    Selector iSuccess, iFailure;
    std::string sIdentifier;
    std::string sData;
    SNError iError;
    std::string sTargetURL;
    std::string sRedirectFreeURL;
    unsigned iCachePolicy = 0;
    SNValue iUserInfo;
    bool iInBackground = false;
    double fTimeout = 15.0;
    int iMaxBody = kMaxAnswerBytes;
    const char* sBodyBound = "the ad answer";
    double fRequestTimeout = 15.0; // the running request's
    unsigned iGeneration = 0; // a new request or a cancel makes older answers stale
    std::shared_ptr<ZQXHttpExchange> lpExchange;
};
