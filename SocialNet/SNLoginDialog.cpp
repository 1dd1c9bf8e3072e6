/*
 * Runs the web dialogs for logging in, for granting an extended permission and for posting a
 * story. A log-in page's success URL yields a token, the token goes out in a request, and the
 * answer fills and resumes the session before the dialog closes. The permission dialog reuses that
 * path for "offline_access" by loading the log-in page after its own. lpGetSessionRequest holds
 * the exchange under way; its answer or failure clears it.
 */
#include "SNLoginDialog.h"

#include "SNSession.h"
#include "SNSessionValues.h"
#include "SNText.h"
#include "UIRunLoop.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"

// The request knows the dialog by a bare pointer and can outlive it, since it keeps itself alive
// while connected. Clearing the delegate before Cancel keeps the cancellation from calling into a
// dialog being destroyed.
SNLoginDialog::~SNLoginDialog() {
    if (lpGetSessionRequest) {
        lpGetSessionRequest->SetDelegate(nullptr);
        lpGetSessionRequest->Cancel();
    }
}

void SNLoginDialog::LoadLoginPage() {
    LoadURL(SNSession::Endpoints().wwwURL + "login.php", "GET",
            {{"snconnect", "1"}, {"connect_display", "touch"}, {"api_key", Session() ? Session()->ApiKey() : ""},
             {"next", "snconnect://success"}},
            {});
}

void SNLoginDialog::Load() {
    LoadLoginPage();
}

std::string SNLoginDialog::AuthToken(const std::string& url) {
    const size_t query = url.find('?');
    if (query == std::string::npos) return "";
    const std::string key = "auth_token=";
    const size_t at = url.find(key, query + 1);
    if (at == std::string::npos) return "";
    const size_t start = at + key.size(), end = url.find('&', start);
    // Passed on as it came: the log-in site escaped it for its URL, and the
    // session call and the proxy expect those very bytes.
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void SNLoginDialog::DialogDidSucceed(const std::string& url) {
    const std::string token = AuthToken(url);
    if (!token.empty()) ConnectToGetSession(token);
}

// One exchange at a time: an earlier request is detached and cancelled before the new one replaces
// it, so its late answer can't reach the dialog.
void SNLoginDialog::ConnectToGetSession(const std::string& token) {
    if (!Session()) return;
    if (lpGetSessionRequest) {
        lpGetSessionRequest->SetDelegate(nullptr);
        lpGetSessionRequest->Cancel();
    }
    lpGetSessionRequest = SNRequest::RequestWithSession(Session(), this);
    // Set before Post or Call, because both send at once and Send picks the thread by this flag.
    lpGetSessionRequest->SetOnMainThread(true);
    SNParams params;
    params["auth_token"] = {token, true};
    const std::string proxy = Session()->GetSessionProxy();
    // With a proxy only the token goes out, as the query of a GET held to the proxy's page rule.
    // Without one, Call completes and signs the parameters.
    if (!proxy.empty()) {
        lpGetSessionRequest->Post(proxy, params, Session()->SessionProxyRule());
    } else {
        params["generate_session_secret"] = {"1", true};
        lpGetSessionRequest->Call("socialnet.auth.getSession", params);
    }
}

void SNLoginDialog::RequestDidLoad(SNRequest*, SNValue result) {
    auto text = [&](const char* key) {
        const SNValue* v = result.Get(key);
        return v ? v->GetText() : std::string();
    };
    // Cleared first, so that WaitsOnWork() is already false when the dialog is dismissed below.
    lpGetSessionRequest.reset();
    SNSessionValues values;
    // FromAnswer returns the reason for a refusal, so an empty string means the values were
    // accepted. An element missing from the answer goes in as empty text.
    const std::string refused = values.FromAnswer(text("uid"), text("session_key"), text("secret"),
                                                  text("expires"), ZQXDate::NowTime());
    if (!refused.empty()) {
        ZQX_DPF(2, "<SocialNet> the session answer was refused: %s", refused.c_str());
        DismissWithError({"SocialNet", -1, "the session answer was refused: " + refused}, true);
        return;
    }
    // The session is filled and resumed before the dismissal, since DialogWillDisappear cancels
    // the log-in of a session that is not connected.
    if (std::shared_ptr<SNSession> session = Session()) {
        session->Begin(values.uid, values.sessionKey, values.sessionSecret, values.expiresMs);
        session->Resume();
    }
    DismissWithSuccess(true, true);
}

void SNLoginDialog::RequestDidFail(SNRequest*, const SNError& error) {
    lpGetSessionRequest.reset();
    DismissWithError({error.domain, error.code, error.message}, true);
}

void SNLoginDialog::DialogWillDisappear() {
    WebView()->StringByEvaluatingJavaScript("email.blur();");
    if (lpGetSessionRequest) {
        lpGetSessionRequest->SetDelegate(nullptr);
        lpGetSessionRequest->Cancel();
        lpGetSessionRequest.reset();
    }
    if (Session() && !Session()->IsConnected()) Session()->CancelLogin();
}

SNPermissionDialog::SNPermissionDialog(const std::shared_ptr<SNSession>& session, const std::string& permission)
    : SNLoginDialog(session), sPermission(permission) {}

// The timer's function uses this dialog, so it must not fire once the dialog is gone.
SNPermissionDialog::~SNPermissionDialog() {
    if (iRedirectTimer) UIRunLoop::Main()->Cancel(iRedirectTimer);
}

void SNPermissionDialog::Load() {
    std::shared_ptr<SNSession> session = Session();
    LoadURL(SNSession::Endpoints().wwwURL + "connect/prompt_permission.php", "GET",
            {{"display", "touch"},
             {"api_key", session ? session->ApiKey() : ""},
             {"session_key", session ? session->SessionKey() : ""},
             {"ext_perm", sPermission},
             {"next", "snconnect:success"},
             {"cancel", "snconnect:cancel"}},
            {});
}

bool SNPermissionDialog::WebViewShouldStartLoad(UIWebView* view, const UIURLRequest& request, int type) {
    // The permission page's own answer, "snconnect:success" (the log-in
    // page's carries its token after "//success?").
    const bool success = request.url == "snconnect:success";
    // Returning false keeps the base class from handling this success, so the dialog stays open
    // for the log-in page. A second success within the 10 ms finds the timer set and starts no
    // other.
    if (sPermission == "offline_access" && success && FromOwnSite(request)) {
        // The permission is confirmed by logging in again.
        if (!iRedirectTimer)
            iRedirectTimer = UIRunLoop::Main()->After(this, 10, [this] {
                // Zeroed as it fires, so the destructor does not cancel a spent timer and a later
                // success can start a new one.
                iRedirectTimer = 0;
                LoadLoginPage();
            });
        return false;
    }
    return SNLoginDialog::WebViewShouldStartLoad(view, request, type);
}

// For "offline_access" a success that gets this far is treated as the log-in page's, whose token
// must still be exchanged.
void SNPermissionDialog::DialogDidSucceed(const std::string& url) {
    if (sPermission == "offline_access")
        SNLoginDialog::DialogDidSucceed(url);
    else
        DismissWithSuccess(true, true);
}

// Only stores the texts; Load reads them, so this has to come first.
void SNStreamDialog::SetStory(const std::string& targetId, const std::string& userMessagePrompt,
                              const std::string& attachment, const std::string& actionLinks) {
    sTargetId = targetId;
    sUserMessagePrompt = userMessagePrompt;
    sAttachment = attachment;
    sActionLinks = actionLinks;
}

void SNStreamDialog::Load() {
    std::shared_ptr<SNSession> session = Session();
    LoadURL(SNSession::Endpoints().wwwURL + "connect/prompt_feed.php", "POST", {{"display", "touch"}},
            {{"api_key", session ? session->ApiKey() : ""},
             {"session_key", session ? session->SessionKey() : ""},
             {"preview", "1"},
             {"callback", "snconnect:success"},
             {"cancel", "snconnect:cancel"},
             {"attachment", sAttachment},
             {"action_links", sActionLinks},
             {"target_id", sTargetId},
             {"user_message_prompt", sUserMessagePrompt}});
}
