/*
 * Builds, signs and sends REST calls and turns their answers into delegate calls. Call or Post
 * fills the request, Send passes it to the session, and Connect starts it once the burst limit
 * allows. It then goes through the HTTP hub, whose callbacks start a reading that Poll collects,
 * or runs on a thread that posts its answer to the main run loop. lpSelf keeps the request alive
 * while connected, so methods that drop it rely on a second reference held for their duration. An
 * empty sMethod marks the GET form throughout.
 */
#include "SNRequest.h"
#include "SNText.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "SNAnswerReading.h"
#include "SNSession.h"
#include "SNXMLHandler.h"
#include "UIRunLoop.h"
#include "ZQXHttpExchange.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXRef.h"
#include "ZQXStream.h"

const char* const SNRequest::kApiVersion = "1.0";
const char* const SNRequest::kFormat = "XML";
const char* const SNRequest::kUserAgent = "SocialNetConnect";
// Stands in both the Content-Type header and the body; the two must agree for the server to find
// the parts.
const char* const SNRequest::kBoundary = "0x9vtRjf9oCIfKukMcknAyGzRaGCumEHWmes6x6l";

namespace {

const char* const kVideoMethod = "socialnet.video.upload";

// Orders names for the signature. "a_b" comes before "aB" because '_' is 95 and 'b' is 98; folding
// to upper case would reverse them, as 'B' is 66. Names that differ only in case fall back to a
// plain comparison, so distinct names never tie.
bool LessIgnoringCase(const std::string& a, const std::string& b) {
    // Lower-case folding: "_" sorts before the letters.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int x = std::tolower(static_cast<unsigned char>(a[i]));
        int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size() || (a.size() == b.size() && a < b);
}

// "scheme://host[:port]/..." -> host (brackets of an IPv6 address removed).
std::string HostOf(const std::string& url) {
    size_t start = url.find("://");
    if (start == std::string::npos) return "";
    start += 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An IPv6 address has colons of its own, so it is cut at the bracket and not at the port's
    // colon: "[::1]:8080" gives "::1". An unclosed bracket gives "", which counts as no host.
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        return close == std::string::npos ? "" : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

// REST calls carry secrets and session keys: https always, plain http only
// to a test server on this machine. An address a page chose (the session
// proxy) is further held to that page's rule as it connects.
bool AllowedURL(const std::string& url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("https://", 0) == 0) return !HostOf(url).empty();
    if (lower.rfind("http://", 0) != 0) return false;
    std::string host = HostOf(url);
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

// The text repeats kTimeLimitMs (180000 ms) in seconds, so the two change together.
SNError TimeLimitError() {
    return {"http", ZQXHttpExchange::kTimedOut, "no whole answer within 180 s", SNValue()};
}

} // namespace

std::shared_ptr<SNRequest> SNRequest::RequestWithSession(const std::shared_ptr<SNSession>& session,
                                                         SNRequestDelegate* delegate) {
    // The private constructor rules out make_shared. The request must be owned by a shared_ptr
    // from the start, because the sending methods call shared_from_this.
    std::shared_ptr<SNRequest> request(new SNRequest(session));
    request->lpDelegate = delegate;
    return request;
}

SNRequest::~SNRequest() {
    // Cancelled before the join, so that a running Perform can return. A std::thread destroyed
    // while still joinable would end the program.
    if (lpExchange) lpExchange->Cancel();
    // The call's thread holds no reference, so this never runs on it.
    if (lpThread && lpThread->joinable()) lpThread->join();
}

bool SNRequest::IsSecureOrLocal(const std::string& url) {
    return AllowedURL(url);
}

// Call sends these two without session_key, call_id or ss, and signs them with the API secret even
// when a session secret exists.
bool SNRequest::IsSpecialMethod(const std::string& method) {
    return method == "socialnet.auth.getSession" || method == "socialnet.auth.createToken";
}

// Pairs are joined with nothing between them: A=1 and b=2 with the secret "s" give "A=1b=2s".
// Parameters not marked as text are left out here, though PostBody still sends them.
std::string SNRequest::SignedText(const SNParams& params, const std::string& secret) {
    std::vector<std::string> names;
    for (const auto& p : params)
        names.push_back(p.first);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    std::string text;
    for (const std::string& name : names) {
        const SNParam& p = params.at(name);
        if (p.isText) text += name + "=" + p.text;
    }
    return text + secret;
}

std::string SNRequest::GenerateSig(const SNParams& params, const std::string& secret) {
    std::string text = SignedText(params, secret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    // High half first: the byte 0xa7 becomes "a7", so MD5's 16 bytes give 32 digits.
    for (unsigned int i = 0; i < n; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string SNRequest::PostBody(const SNParams& params, const SNDataParam& data) {
    // Ends one part and opens the next, which is why the body itself starts with the boundary but
    // no leading line break. Parts go out in the map's order, which can differ from the signing
    // order.
    const std::string line = std::string("\r\n--") + kBoundary + "\r\n";
    std::string body = std::string("--") + kBoundary + "\r\n";
    for (const auto& p : params) {
        body += "Content-Disposition: form-data; name=\"" + p.first + "\"\r\n\r\n";
        body += p.second.text;
        body += line;
    }
    if (data.kind == SNDataParam::kImage) {
        body += "Content-Disposition: form-data; filename=\"photo\"\r\nContent-Type: image/png\r\n\r\n";
        body += data.bytes + line;
    } else if (data.kind == SNDataParam::kData) {
        body += "Content-Disposition: form-data; filename=\"data\"\r\nContent-Type: content/unknown\r\n\r\n";
        body += data.bytes + line;
    }
    return body;
}

std::string SNRequest::GetURL(const std::string& url, const SNParams& params) {
    std::string out = url;
    bool first = true;
    for (const auto& p : params) {
        out += first ? (url.find('?') == std::string::npos ? "?" : "&") : "&";
        out += SNQueryValue(p.first) + "=" + SNQueryValue(p.second.text);
        first = false;
    }
    return out;
}

std::string SNRequest::Description() const {
    return "<SNRequest " + (sMethod.empty() ? sUrl : sMethod) + ">";
}

void SNRequest::Call(const std::string& method, const SNParams& params, const SNDataParam& data) {
    sUrl = method == kVideoMethod ? SNSession::Endpoints().videoURL : lpSession->ApiSecureURL();
    // Clears a rule left by an earlier Post on the same request.
    iRule = ZQXPageTicket();
    sMethod = method;
    iParams = params;
    iData = data;
    // Set after the caller's parameters are copied, so these four replace any passed under the
    // same names.
    iParams["method"] = {method, true};
    iParams["api_key"] = {lpSession->ApiKey(), true};
    iParams["v"] = {kApiVersion, true};
    iParams["format"] = {kFormat, true};
    std::string sessionSecret = lpSession->SessionSecret();
    if (!IsSpecialMethod(method)) {
        std::string key = lpSession->SessionKey();
        if (!key.empty()) iParams["session_key"] = {key, true};
        char callId[32];
        // The clock's milliseconds as rounded seconds: 1700 gives "2".
        std::snprintf(callId, sizeof callId, "%.0f", static_cast<double>(ZQXDate::NowTime()) / 1000.0);
        iParams["call_id"] = {callId, true};
        // Sent exactly when the session secret signs the call. The choice of secret below tests
        // the same two conditions, so change them together.
        if (!sessionSecret.empty()) iParams["ss"] = {"1", true};
    }
    std::string secret = IsSpecialMethod(method) || sessionSecret.empty() ? lpSession->ApiSecret() : sessionSecret;
    // The signature covers every other text parameter, so it is added last. A "sig" passed in by
    // the caller is removed first, or it would be signed as well.
    iParams.erase("sig");
    iParams["sig"] = {GenerateSig(iParams, secret), true};
    Send();
}

void SNRequest::Send() {
    if (!iOnMainThread) {
        lpSession->Send(shared_from_this());
        return;
    }
    std::shared_ptr<SNRequest> self = shared_from_this();
    // The waiting retry holds a reference, so the request survives the burst pause even if its
    // owner lets go. Cancel takes the retry off the run loop.
    if (!lpSession->PerformRequest(self, false))
        UIRunLoop::Main()->After(this, SNSession::kBurstMs, [self] { self->Send(); });
}

// Nothing is added or signed here. Clearing sMethod selects the GET form, and emptying iData drops
// a file left by an earlier Call.
void SNRequest::Post(const std::string& url, const SNParams& params, const ZQXPageTicket& rule) {
    sUrl = url;
    iRule = rule;
    sMethod.clear();
    iParams = params;
    iData = SNDataParam();
    Send();
}

// RequestLoading comes before the address is checked, so a refused call is heard as loading and
// then as failed. The local reference covers a delegate that lets go of the request while it is
// being told.
void SNRequest::Connect() {
    std::shared_ptr<SNRequest> keep = shared_from_this();
    if (lpDelegate) lpDelegate->RequestLoading(this);
    std::string url = sMethod.empty() ? GetURL(sUrl, iParams) : sUrl;
    iTimestamp = ZQXDate::NowTime();
    if (!AllowedURL(url)) {
        Fail({"http", -1, "refused: REST calls go over https (plain http only to this machine)", SNValue()});
        return;
    }
    if (iOnMainThread) {
        ConnectOnThread(url);
        return;
    }
    ZQXHttpHub* hub = lpSession->Hub();
    // Dropped again when no stub comes back; otherwise the request would keep itself alive for
    // good.
    lpSelf = keep;
    ZQXHttpHubStub* stub = hub ? hub->Request(ZQXString(url.c_str()), this, 0, 0, 1, 0) : nullptr;
    if (!stub) {
        lpSelf.reset();
        Fail({"http", -1, "no HTTP client to send with", SNValue()});
        return;
    }
    hub->SetRequestTicket(stub, iRule);
    // The reference held here is the one Finish releases.
    zqxRefAssign(lpStub, stub);
    iDeadline = iTimestamp + kTimeLimitMs;
    lpSession->Watch(keep); // its Poll ends the call when its time is up
}

void SNRequest::ConnectOnThread(const std::string& url) {
    auto exchange = std::make_shared<ZQXHttpExchange>();
    exchange->iRule = iRule;
    if (ZQXHttpHub* hub = lpSession->Hub()) exchange->iMaxBody = hub->MaxBody(); // the engine's HttpBodyLimit
    exchange->iHeaders.push_back({"User-Agent", kUserAgent});
    if (!sMethod.empty()) {
        exchange->sMethod = "POST";
        exchange->iHeaders.push_back({"Content-Type", std::string("multipart/form-data; boundary=") + kBoundary});
        exchange->sBody = PostBody(iParams, iData);
    }
    lpExchange = exchange;
    lpSelf = shared_from_this();
    // Tags this attempt. DropExchange raises the number, so an answer already posted for an older
    // attempt is recognised and ignored.
    const unsigned generation = ++iGeneration;
    std::weak_ptr<SNRequest> weak = lpSelf;
    iDeadline = iTimestamp + kTimeLimitMs;
    // The session does not watch this form, so the run loop keeps its time limit.
    UIRunLoop::Main()->After(this, kTimeLimitMs, [weak] {
        if (std::shared_ptr<SNRequest> self = weak.lock())
            if (self->Loading()) self->TimeOut();
    });
    auto stop = std::make_shared<std::atomic<bool>>(false);
    lpThreadStop = stop;
    lpThread = std::make_shared<std::thread>([exchange, url, weak, generation, stop] {
        const int result = exchange->Perform(url);
        // Read here, off the main thread's loop.
        auto answer = std::make_shared<SNXMLHandler>();
        answer->SetStopFlag(stop.get());
        // A failed exchange is not parsed; the handler stays empty and the result code alone
        // reports the failure.
        if (result == 0) answer->Parse(exchange->Body().data(), exchange->Body().size());
        UIRunLoop::Main()->Post([exchange, weak, generation, result, answer] {
            std::shared_ptr<SNRequest> self = weak.lock();
            if (!self || self->iGeneration != generation) return;
            UIRunLoop::Main()->CancelTarget(self.get()); // the time limit
            // Posting this function is the thread's last step, so the join is brief.
            if (self->lpThread && self->lpThread->joinable()) self->lpThread->join();
            self->lpThread.reset();
            self->lpExchange.reset();
            self->iDeadline = 0;
            // The call's state is cleared before the delegate hears anything, so Loading() is
            // false by then and the delegate may start another call on this request.
            std::shared_ptr<SNRequest> keep = std::move(self->lpSelf);
            if (result != 0) {
                self->Fail({"http", result, "the connection failed", SNValue()});
                return;
            }
            if (self->lpDelegate) self->lpDelegate->RequestDidReceiveResponse(self.get(), exchange->Status());
            self->HandleAnswer(exchange->Status(), *answer);
        });
    });
}

// A running exchange or a reading is dropped and reported here, while a hub connection is reported
// through OnHttpCancel. For a call still waiting its turn, this method tells the delegate nothing.
void SNRequest::Cancel() {
    std::shared_ptr<SNRequest> keep = shared_from_this();
    // Takes off both the burst retry and the time limit, which are set with this request as their
    // target.
    UIRunLoop::Main()->CancelTarget(this);
    if (lpExchange) {
        DropExchange();
        if (lpDelegate) lpDelegate->RequestWasCancelled(this);
        return;
    }
    lpSession->Dequeue(this);
    if (lpReading) {
        lpReading.reset();
        if (lpDelegate) lpDelegate->RequestWasCancelled(this);
        return;
    }
    if (ZQXHttpHubStub* stub = lpStub) {
        if (stub->Cancel() != 0) Finish(); // already ended: nothing more will come
    }
}

// The exchange and the parsing are told to stop before the join, which would otherwise wait for
// the whole answer. The caller must hold its own reference: lpSelf may be the last one, and
// iDeadline is written after it is reset.
void SNRequest::DropExchange() {
    ++iGeneration; // its answer, posted or not, goes stale
    lpExchange->Cancel();
    lpThreadStop->store(true);
    if (lpThread && lpThread->joinable()) lpThread->join();
    lpThread.reset();
    lpExchange.reset();
    lpSelf.reset();
    iDeadline = 0;
}

// lpSelf goes last, as it may be the last reference; a caller that uses members afterwards must
// hold its own. With the deadline at 0, the time limit does not run on while the answer is read.
void SNRequest::Finish() {
    if (lpStub) {
        lpStub->Release();
        lpStub = nullptr;
    }
    iDeadline = 0;
    lpSelf.reset();
}

void SNRequest::Poll(int64_t now) {
    if (lpReading && lpReading->Done()) {
        std::shared_ptr<SNRequest> keep = shared_from_this();
        // Taken out before the delegate hears, so that Loading() is false and a call started from
        // the callback keeps its own reading. The local pointer keeps the handler valid meanwhile.
        std::unique_ptr<SNAnswerReading> reading = std::move(lpReading);
        HandleAnswer(reading->Status(), reading->Handler());
        return;
    }
    // A call started at 1000 ms has its deadline at 181000 and ends at the first Poll at or after
    // that. A deadline of 0 means no limit is running.
    if (Loading() && iDeadline != 0 && now >= iDeadline) TimeOut();
}

void SNRequest::TimeOut() {
    std::shared_ptr<SNRequest> keep = shared_from_this();
    // DropExchange silences the thread's answer, so the failure has to be reported here.
    if (lpExchange) {
        DropExchange();
        Fail(TimeLimitError());
        return;
    }
    if (ZQXHttpHubStub* stub = lpStub) {
        // The stub's cancel reaches OnHttpCancel at once, which reports the
        // failure; a stub that already ended reports its own end.
        iTimedOut = true;
        stub->Cancel();
        iTimedOut = false;
    }
}

// Only logs and reports. Callers drop the connection or reading first, so that Loading() is false
// when the delegate hears.
void SNRequest::Fail(const SNError& error) {
    ZQX_DPF(6, "<SocialNet> %s failed: %s %d %s", Description().c_str(), error.domain.c_str(), error.code,
            error.message.c_str());
    if (lpDelegate) lpDelegate->RequestDidFail(this, error);
}

int SNRequest::OnHttpOpen(ZQXHttpHubStub* stub) {
    stub->AddRequestHeader(ZQX_T("User-Agent"), ZQXString(kUserAgent));
    // Connect has already put a GET's parameters into the URL, so it needs no body and no content
    // type.
    if (sMethod.empty()) {
        stub->SetRequestMethod(ZQX_T("GET"));
        return 0;
    }
    stub->SetRequestMethod(ZQX_T("POST"));
    stub->AddRequestHeader(ZQX_T("Content-Type"),
                           ZQXString((std::string("multipart/form-data; boundary=") + kBoundary).c_str()));
    std::string body = PostBody(iParams, iData);
    ZQXDataBuf buf;
    buf.PackData(body.data(), static_cast<int>(body.size()));
    stub->SetSendDataBuf(buf);
    return 0;
}

int SNRequest::OnHttpDone(ZQXHttpHubStub* stub) {
    std::shared_ptr<SNRequest> keep = lpSelf;
    if (lpDelegate) lpDelegate->RequestDidReceiveResponse(this, stub->GetStatusCode());
    // The body moves out of the stub as it is, with its count in the peers'
    // budget: an answer may be tens of MiB.
    ZQXDataBuf body;
    ZQXPeerHold hold;
    stub->TakeBody(body, hold);
    // Read before Finish, which gives up the stub.
    const int status = stub->GetStatusCode();
    Finish();
    // Read on a thread of its own; the session's Poll hands it over to a
    // request someone still holds (one no one holds goes, its reading
    // stopped).
    lpReading.reset(new SNAnswerReading(status, body, hold));
    return 0;
}

int SNRequest::OnHttpError(ZQXHttpHubStub*) {
    std::shared_ptr<SNRequest> keep = lpSelf;
    Finish();
    Fail({"http", -1, "the connection failed", SNValue()});
    return 0;
}

int SNRequest::OnHttpCancel(ZQXHttpHubStub*) {
    // Copied before Finish drops lpSelf, because iTimedOut and the delegate are still needed after
    // it.
    std::shared_ptr<SNRequest> keep = lpSelf;
    Finish();
    if (iTimedOut)
        Fail(TimeLimitError());
    else if (lpDelegate)
        lpDelegate->RequestWasCancelled(this);
    return 0;
}

void SNRequest::HandleAnswer(int status, SNXMLHandler& handler) {
    const bool parsed = handler.ParseError().empty();
    // An error status is a failure whatever the body holds (a server's
    // error page may well be XML); only the server's own "error_response"
    // says more than the status.
    const bool errorStatus = status < 200 || status > 299;
    // Status 503 with an HTML page fails with code 503. Status 500 with an "error_response" goes
    // on below and reports the server's own code and message, as the same body does under status
    // 200.
    if (errorStatus && !(parsed && handler.RootName() == "error_response")) {
        Fail({"http", status, "the server answered with status " + std::to_string(status), SNValue()});
        return;
    }
    if (!parsed) {
        Fail({"xml", -1, handler.ParseError(), SNValue()});
        return;
    }
    if (handler.RootName() == "error_response") {
        const SNValue& root = handler.RootObject();
        SNError error;
        error.domain = HostOf(sUrl);
        // Text that is not a number reads as 0. The fields are optional: one missing from the
        // answer leaves its default in the error.
        if (const SNValue* code = root.Get("error_code")) error.code = std::atoi(code->GetText().c_str());
        if (const SNValue* msg = root.Get("error_msg")) error.message = msg->GetText();
        if (const SNValue* args = root.Get("request_args")) error.extra = *args;
        Fail(error);
        return;
    }
    // Reached only with a 2xx status, a body that parsed and a root other than "error_response".
    if (lpDelegate) lpDelegate->RequestDidLoad(this, handler.TakeRootObject());
}
