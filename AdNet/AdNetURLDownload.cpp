/*
 * Runs HTTP transfers on detached threads and reports each end through the delegate's selectors. A
 * load copies its settings into a Prepared, then either PerformRequest starts a thread and posts
 * the result to the main thread, or RunInBackground performs and answers on a thread of its own.
 * Both go through StartExchange, which hands out a generation number, and Answer, which drops a
 * result whose number is stale. iLock is recursive because selectors run with it held and may call
 * back into the object. A process-wide book of threads and exchanges lets StopTransfers cancel and
 * wait.
 */
#include "AdNetURLDownload.h"

#include <openssl/evp.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

#include "AdNetProfile.h"
#include "AdNetValues.h"
#include "SNText.h"
#include "ZQXHttpExchange.h"
#include "ZQXMainThread.h"

namespace {

// The transfers on their own threads and the exchanges they perform. Never
// destroyed: a transfer thread may still look at it while the program's
// statics go.
struct AdNetURLDownloadBook {
    // Guards the running count, the stopping flag and the set below.
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
    bool stopping = false;
    // Borrowed pointers: InFlight takes each one out before its exchange can be destroyed.
    std::set<ZQXHttpExchange*> exchanges;
};

AdNetURLDownloadBook& TransferBook() {
    static AdNetURLDownloadBook* book = new AdNetURLDownloadBook;
    return *book;
}

// Counts a transfer thread from before it starts until its last step.
struct TransferCount {
    TransferCount() { Add(); }
    // Starting a thread copies the lambda and its count, so each live copy adds one. The number
    // may briefly exceed the threads, but it reaches 0 only when the last copy is gone.
    TransferCount(const TransferCount&) { Add(); }
    ~TransferCount() {
        AdNetURLDownloadBook& book = TransferBook();
        {
            std::lock_guard<std::mutex> hold(book.lock);
            --book.running;
        }
        book.ended.notify_all();
    }
    static void Add() {
        AdNetURLDownloadBook& book = TransferBook();
        std::lock_guard<std::mutex> hold(book.lock);
        ++book.running;
    }
};

// An exchange being performed, where StopTransfers can cancel it.
struct InFlight {
    ZQXHttpExchange* exchange;
    explicit InFlight(ZQXHttpExchange* e) : exchange(e) {
        AdNetURLDownloadBook& book = TransferBook();
        std::lock_guard<std::mutex> hold(book.lock);
        book.exchanges.insert(exchange);
        // Insertion and this test share one lock hold, so an exchange that registers after
        // StopTransfers has gone through the set is still cancelled.
        if (book.stopping) exchange->Cancel();
    }
    ~InFlight() {
        AdNetURLDownloadBook& book = TransferBook();
        std::lock_guard<std::mutex> hold(book.lock);
        book.exchanges.erase(exchange);
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

} // namespace

int AdNetURLDownload::RunningTransfers() {
    AdNetURLDownloadBook& book = TransferBook();
    std::lock_guard<std::mutex> hold(book.lock);
    return book.running;
}

bool AdNetURLDownload::StopTransfers(int timeoutMs) {
    AdNetURLDownloadBook& book = TransferBook();
    std::unique_lock<std::mutex> hold(book.lock);
    book.stopping = true;
    for (ZQXHttpExchange* exchange : book.exchanges)
        exchange->Cancel();
    // The wait releases the lock, which the ending threads need to take their exchanges out and
    // lower the count.
    const bool ended =
        book.ended.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return book.running == 0; });
    // Dropped whatever the outcome, or every later transfer would be cancelled as it registers.
    book.stopping = false;
    return ended;
}

const char* const AdNetURLDownload::kErrorDomain = "kAdNetURLDownloadErrorDomain";
const char* const AdNetURLDownload::kSDKBuild = "20100908";

// A snapshot of one request's settings, so the transfer thread does not read fields that a setter
// may change meanwhile.
struct AdNetURLDownload::Prepared {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    double timeout = 15.0;
    int maxBody = 0;
    // A bare pointer, so the text must outlive the request, as a string literal does.
    const char* bodyBound = "";
};

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b]))
        ++b;
    while (e > b && IsSpace(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Text a URL cannot hold as it stands: white space and control characters.
bool FormsURL(const std::string& text) {
    // Read as unsigned, so UTF-8 bytes from 0x80 up pass; as signed chars they would be negative
    // and count as control characters.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

// Why a transfer failed, from the transport's code, for the error's text.
std::string TransportReason(const ZQXHttpExchange& exchange, int result, double timeout) {
    char text[64];
    switch (result) {
    case ZQXHttpExchange::kDataLengthExceedsMaximum: return exchange.Refusal();
    case ZQXHttpExchange::kTimedOut:
        std::snprintf(text, sizeof text, "no answer within %g s", timeout);
        return text;
    case ZQXHttpExchange::kSecureConnectionFailed: return "the secure connection was refused";
    case ZQXHttpExchange::kCannotFindHost: return "the host was not found";
    case ZQXHttpExchange::kCannotConnectToHost: return "no connection could be made";
    case ZQXHttpExchange::kConnectionLost: return "the connection was lost";
    case ZQXHttpExchange::kTooManyRedirects: return "too many redirects";
    case ZQXHttpExchange::kUnsupportedURL: return "the URL is not http or https";
    default:
        std::snprintf(text, sizeof text, "the connection failed (%d)", result);
        return text;
    }
}

// Percent-decoding; false for a broken escape or bytes that are no UTF-8.
bool Decode(const std::string& text, std::string& out) {
    return SNPercentDecode(text, out) && AdNetValues::IsUtf8(out);
}

} // namespace

AdNetURLDownload::~AdNetURLDownload() {
    // A running transfer holds a reference to this object, so an exchange is left here only when
    // its answer never ran, for instance because the posted call was dropped.
    if (lpExchange) lpExchange->Cancel();
}

void AdNetURLDownload::LoadContentsOfURLAtString(const std::string& url, const std::optional<std::string>& body,
                                                 const std::string& contentType) {
    // Needs an object owned by a shared pointer, as Create makes it. The reference also keeps the
    // object alive if the failure selector called by Fail below drops the last other one.
    std::shared_ptr<AdNetURLDownload> self = shared_from_this();
    auto request = std::make_shared<Prepared>();
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        sTargetURL = Trim(url);
        if (sTargetURL.empty() || !FormsURL(sTargetURL)) {
            // The failure selector runs on the calling thread, before this call returns.
            Fail(-1, "the URL is empty or not a URL");
            return;
        }
        sRedirectFreeURL = sTargetURL;
        request->url = sTargetURL;
        request->timeout = fTimeout;
        request->maxBody = iMaxBody;
        request->bodyBound = sBodyBound;
        // Kept apart from fTimeout so that a time-out message names the limit the request ran
        // with, even if SetTimeout was called since.
        fRequestTimeout = fTimeout;
    }
    request->headers.emplace_back("USER-AGENT", UserAgent());
    const std::string isu = HashedISU();
    if (!isu.empty()) request->headers.emplace_back("X-ADNET-ISU", isu);
    if (body) {
        request->method = "POST";
        request->body = *body;
        request->headers.emplace_back("CONTENT-TYPE",
                                      contentType.empty() ? "application/x-www-form-urlencoded" : contentType);
    }
    if (iInBackground) {
        // The count is made on the calling thread, so a StopTransfers that follows at once already
        // waits for this transfer.
        std::thread([self, request, count = TransferCount()] { self->RunInBackground(request); }).detach();
        return;
    }
    ZQXMainThread* main = ZQXMainThread::Static();
    // Away from the main thread only the start is posted there; the transfer itself gets its own
    // thread in either case.
    if (main->IsCurrent())
        PerformRequest(request);
    else
        main->Post([self, request] { self->PerformRequest(request); });
}

std::shared_ptr<ZQXHttpExchange> AdNetURLDownload::StartExchange(const Prepared& request, unsigned& generation) {
    auto exchange = std::make_shared<ZQXHttpExchange>();
    exchange->sMethod = request.method;
    exchange->iHeaders = request.headers;
    exchange->sBody = request.body;
    exchange->fTimeout = request.timeout;
    exchange->iMaxBody = request.maxBody;
    exchange->sBodyBound = request.bodyBound;
    std::lock_guard<std::recursive_mutex> hold(iLock);
    if (lpExchange) lpExchange->Cancel(); // a new request replaces a running one
    // Makes the replaced request's answer stale even if it had finished and was already queued:
    // the first request holds 1, the second 2, and an Answer carrying 1 returns without a word.
    generation = ++iGeneration;
    lpExchange = exchange;
    sData.clear();
    iError = SNError();
    return exchange;
}

void AdNetURLDownload::Answer(const ZQXHttpExchange& exchange, unsigned generation, int result, bool background) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    // Cancelled, replaced, or stopped at exit: the delegate hears nothing.
    if (generation != iGeneration || result == ZQXHttpExchange::kCancelled) return;
    // Cleared before any selector runs, because a selector may start a new request, whose exchange
    // must stay in this field.
    lpExchange.reset();
    if (!exchange.Redirects().empty()) sRedirectFreeURL = exchange.Redirects().back();
    // The status counts only when the transport succeeded. In the foreground kUnsupportedURL
    // becomes -2 and any other transport code -4, so a time-out at 15 s is reported as -4 with "no
    // answer within 15 s".
    if (result != 0) {
        // A background request passes the transport's own code on.
        const int code = background ? result : result == ZQXHttpExchange::kUnsupportedURL ? -2 : -4;
        Fail(code, TransportReason(exchange, result, fRequestTimeout));
    } else if (exchange.Status() >= 400) {
        Fail(-3, "the server answered with status " + std::to_string(exchange.Status()));
    } else {
        // Stored before Finish, since the success selector reads it through Data().
        sData = exchange.Body();
        Finish(true);
    }
}

void AdNetURLDownload::PerformRequest(const std::shared_ptr<Prepared>& request) {
    std::shared_ptr<AdNetURLDownload> self = shared_from_this();
    unsigned generation;
    std::shared_ptr<ZQXHttpExchange> exchange = StartExchange(*request, generation);
    // The transfer runs beside the main thread; its end is answered there.
    // The thread hands its reference on to the answer, so once that has run
    // nothing but the delegate's references keep this object.
    std::thread([self, exchange, generation, request, count = TransferCount()]() mutable {
        int result;
        {
            // The inner scope takes the exchange off the book before it is moved into the answer;
            // otherwise StopTransfers could call Cancel on one already destroyed.
            InFlight flight(exchange.get());
            result = exchange->Perform(request->url);
        }
        ZQXMainThread::Static()->Post([self = std::move(self), exchange = std::move(exchange), generation, result] {
            self->Answer(*exchange, generation, result, false);
        });
    }).detach();
}

// Runs wholly on the transfer's thread, selectors included. The thread's lambda holds the
// reference that keeps this object alive meanwhile.
void AdNetURLDownload::RunInBackground(const std::shared_ptr<Prepared>& request) {
    unsigned generation;
    std::shared_ptr<ZQXHttpExchange> exchange = StartExchange(*request, generation);
    int result;
    {
        InFlight flight(exchange.get());
        result = exchange->Perform(request->url);
    }
    Answer(*exchange, generation, result, true);
}

void AdNetURLDownload::Fail(int code, const std::string& message) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    sData.clear();
    iError = {kErrorDomain, code, message, SNValue()};
    // The delegate may drop its last reference in the selector: this object
    // stays until the main thread's cycle ends.
    ZQXMainThread* main = ZQXMainThread::Static();
    // On other threads the reference held by the calling code does this job.
    if (main->IsCurrent()) main->ReleaseLater(shared_from_this());
    Finish(false);
}

void AdNetURLDownload::Finish(bool success) {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    // A copy is called because the selector may itself call Cancel or SetDelegate, which would
    // otherwise destroy the function while it runs.
    Selector selector = success ? iSuccess : iFailure;
    if (selector) selector(this);
}

void AdNetURLDownload::Cancel() {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    // An answer already queued for the main thread turns stale as well. A selector running on
    // another thread holds iLock, so Cancel waits for it to return.
    ++iGeneration;
    if (lpExchange) lpExchange->Cancel();
    lpExchange.reset();
    sData.clear();
    lpDelegate = nullptr;
    // Clearing the selectors also lets go of a delegate they hold by shared pointer.
    iSuccess = nullptr;
    iFailure = nullptr;
}

std::string AdNetURLDownload::Description() const {
    std::lock_guard<std::recursive_mutex> hold(iLock);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return std::string("<AdNetURLDownload ") + address + " identifier:" + sIdentifier + " url:" + sTargetURL + ">";
}

const std::string& AdNetURLDownload::UserAgent() {
    static const std::string agent = MakeUserAgent(AdNetProfile::Shared());
    return agent;
}

std::string AdNetURLDownload::MakeUserAgent(const AdNetProfile& profile) {
    std::string model = profile.model;
    // The plain name "iPad" is sent only when the profile reports an idiom other than 0.
    if ((!profile.reportsIdiom || profile.idiom == 0) && model == "iPad") model = "iPad compatibility";
    std::string version = profile.systemVersion;
    // Version "3.1.3" becomes "3_1_3"; below, locale "en_US" becomes "en_us". Only ASCII letters
    // are changed, whatever the C locale.
    for (char& c : version)
        if (c == '.') c = '_';
    std::string locale = profile.locale;
    for (char& c : locale)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const std::string sdk = profile.sdkName.empty() ? "" : "; " + profile.sdkName;
    return "Mozilla/5.0 (" + model + "; U; CPU " + profile.systemName + " " + version + " like Mac OS X; HW " +
           profile.machine + "; " + locale + ") AppleWebKit/525.18.1 (KHTML, like Gecko) (AdNet-iSDK-" +
           kSDKBuild + sdk + ")";
}

std::string AdNetURLDownload::HashedISU() {
    return HashedISU(AdNetProfile::Shared().DeviceIdentifier());
}

std::string AdNetURLDownload::HashedISU(const std::string& identifier) {
    // The empty result makes the caller leave the header out.
    if (identifier.empty()) return "";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(identifier.data(), identifier.size(), digest, &n, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned i = 0; i < n; ++i) {
        // High half first: byte 0x3F gives "3F", so the 16 bytes of an MD5 make 32 digits.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string AdNetURLDownload::EncodeURL(const std::string& text) {
    return SNPercentEncode(text);
}

std::string AdNetURLDownload::Describe(const SNValue& value) {
    switch (value.GetKind()) {
    case SNValue::kString:
    case SNValue::kData:
    case SNValue::kJSON: return value.GetText();
    case SNValue::kBool: return value.GetBool() ? "1" : "0";
    case SNValue::kInteger: return std::to_string(value.GetInteger());
    case SNValue::kDouble:
    case SNValue::kFloat: {
        char text[40];
        // Fifteen significant digits hide binary rounding and drop trailing zeros: 0.1 stays "0.1"
        // and 2.0 becomes "2".
        std::snprintf(text, sizeof text, "%.15g", value.GetDouble());
        return text;
    }
    case SNValue::kNull: return "<null>";
    // Kinds not named above have no query text; QueryStringFromDictionary then writes "key=".
    default: return "";
    }
}

std::string AdNetURLDownload::QueryStringFromDictionary(const SNValue& dict) {
    std::string out;
    for (size_t i = 0; i < dict.Keys().size(); ++i) {
        if (i) out += '&';
        // Encoding both sides keeps a "&" or "=" inside a value from being read as a separator: q
        // = "a&b" and n = 3 give "q=a%26b&n=3".
        out += EncodeURL(dict.Keys()[i]) + "=" + EncodeURL(Describe(dict.Items()[i]));
    }
    return out;
}

// "A=1&&b=2;c" gives a = "1" and b = "2": the empty piece and the "c" without "=" are skipped.
SNValue AdNetURLDownload::DictionaryFromQueryString(const std::string& query) {
    SNValue dict = SNValue::Dict();
    size_t at = 0;
    while (at < query.size()) {
        const size_t end = query.find_first_of("&;", at);
        const std::string piece = query.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Moved on before any check, so that a skipped piece cannot stall the loop.
        at = end == std::string::npos ? query.size() : end + 1;
        const size_t eq = piece.find('=');
        // "a=" passes with an empty value, while "a=b=c" is skipped. Splitting comes before
        // decoding, so an escaped "%26" or "%3D" stays part of its key or value.
        if (piece.empty() || eq == std::string::npos || piece.find('=', eq + 1) != std::string::npos) continue;
        std::string key, value;
        if (!Decode(piece.substr(0, eq), key) || !Decode(piece.substr(eq + 1), value)) continue;
        // Done after decoding, so an escaped capital is lowered too: "%41" ends as "a".
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        dict.Set(key, SNValue::Text(value));
    }
    return dict;
}
