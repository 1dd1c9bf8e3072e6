#pragma once
#include "SNDialog.h"

// The log-in page: its "snconnect" success carries an authentication
// token, which the dialog exchanges for a session ("socialnet.auth.getSession",
// or the session proxy) before it closes with success.
class SNLoginDialog : public SNDialog, public SNRequestDelegate {
public:
    using SNDialog::SNDialog;
    ~SNLoginDialog() override;

    void Load() override;
    void DialogDidSucceed(const std::string& url) override;
    void DialogWillDisappear() override;
    void ConnectToGetSession(const std::string& token);
    // The text after "auth_token=" up to the next "&" or the end, as it
    // stands in the URL; "" when there is none.
    static std::string AuthToken(const std::string& url);
    const std::shared_ptr<SNRequest>& GetSessionRequest() const { return lpGetSessionRequest; }

    // SNRequestDelegate
    void RequestDidLoad(SNRequest*, SNValue result) override;
    // The session asked for after the log-in page: the dialog is not done
    // until it comes (or its request's own time limit ends it).
    bool WaitsOnWork() const override { return lpGetSessionRequest != nullptr; }
    void RequestDidFail(SNRequest*, const SNError& error) override;

protected:
    void LoadLoginPage();

private:
    std::shared_ptr<SNRequest> lpGetSessionRequest;
};

// A log-in dialog that first asks for an extended permission. For
// "offline_access" the permission's success goes on to the log-in page
// (after 0.01 s); any other permission succeeds with its page.
class SNPermissionDialog : public SNLoginDialog {
public:
    SNPermissionDialog(const std::shared_ptr<SNSession>& session, const std::string& permission);
    ~SNPermissionDialog() override;

    void Load() override;
    void DialogDidSucceed(const std::string& url) override;
    bool WebViewShouldStartLoad(UIWebView* view, const UIURLRequest& request, int type) override;
    const std::string& Permission() const { return sPermission; }

private:
    std::string sPermission;
    int iRedirectTimer = 0;
};

// The feed page, posted with the story's four texts.
class SNStreamDialog : public SNDialog {
public:
    using SNDialog::SNDialog;
    void SetStory(const std::string& targetId, const std::string& userMessagePrompt, const std::string& attachment,
                  const std::string& actionLinks);
    void Load() override;

private:
    std::string sTargetId, sUserMessagePrompt, sAttachment, sActionLinks;
};
