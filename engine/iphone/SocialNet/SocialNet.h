#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "SNDialog.h"
#include "SNRequest.h"
#include "SNSession.h"

class CSocialNet;
class ZQXHttpHub;

// The social client's platform side: owns the sessions, starts the
// requests of the script object and hands their answers to its observer
// (the CSocialNet). Everything runs on the engine thread.
//
// Two sessions: the player's, opened by pages of this machine or a private
// network, kept in the defaults file and held for the engine's life; and
// the one a page from a public address opened, which keeps nothing, ends
// with its application and is all such a page sees (it never gets, signs
// with, publishes with or logs out the player's).
class SocialNet : public SNSessionDelegate, public SNRequestDelegate {
public:
    explicit SocialNet(CSocialNet* observer);
    ~SocialNet() override;
    SocialNet(const SocialNet&) = delete;
    SocialNet& operator=(const SocialNet&) = delete;

    // Where requests go out and where the session is kept; applied to the
    // session now and to every later one.
    void SetHub(ZQXHttpHub* hub);
    void SetDefaultsPath(const std::string& path);
    // The running application ends: the session a public page opened goes.
    void EndApplication();

    // Replace the session held before by one for key with secret, or with
    // the address of a session proxy.
    void InitSessionWithSecret(const std::string& key, const std::string& secret);
    void InitSessionWithProxy(const std::string& key, const std::string& proxy);

    void Logout();
    bool IsConnected();
    uint64_t Userid();
    std::string SessionKey();
    std::string SessionSecret();
    int64_t ExpirationDate(); // ms since 1970; 0 without a session or expiry

    // A new request with this object as its delegate, not yet sent; null
    // without a session.
    std::shared_ptr<SNRequest> NewRequest();
    // The session's flush timer, once per engine frame.
    void Poll();

    // The dialog functions (engine thread): each shows its dialog on the
    // main thread and waits until it has gone; 1 when it succeeded, 0 when
    // it was cancelled, failed, or could not be shown (another dialog is
    // open, the application is exiting, or nothing runs a main loop).
    int Login();
    int AskPermission(const std::string& permission);
    int PublishFeed(const std::string& targetId, const std::string& userMessagePrompt, const std::string& attachment,
                    const std::string& actionLinks);
    // Main thread: the show methods.
    void showLoginDialog();
    void showPermissionDialog();
    void showpublishFeedDialog();

    int dialogexitcode = 0;

    // SNSessionDelegate
    void SessionDidLogin(SNSession*, uint64_t) override { dialogexitcode = 1; }
    void SessionDidNotLogin(SNSession*) override { dialogexitcode = 0; }
    // SNRequestDelegate
    void RequestDidLoad(SNRequest* request, SNValue result) override;
    void RequestDidFail(SNRequest* request, const SNError& error) override;

private:
    // The dialogs' delegate: hears them on the main thread for as long as
    // this object lives.
    class Dialogs : public SNDialogDelegate {
    public:
        explicit Dialogs(SocialNet* owner) : lpOwner(owner) {}
        void Drop();
        void DialogDidSucceed(SNDialog*) override;
        void DialogDidCancel(SNDialog*) override;
        void DialogDidFailWithError(SNDialog*, const UIWebError&) override;
        bool DialogShouldOpenURLInExternalBrowser(SNDialog*, const std::string&) override { return false; }
        void DialogDidDismiss(SNDialog*) override;

    private:
        std::mutex iLock;
        SocialNet* lpOwner;
    };
    int RunDialog(void (SocialNet::*show)(), const char* call);
    void Present(const std::shared_ptr<SNDialog>& dialog);
    void Adopt(const std::shared_ptr<SNSession>& session);
    // Whether the running application's page comes from a public address.
    bool PublicPage();
    // The running application's session (the player's or its own), or null.
    std::shared_ptr<SNSession>& Current();
    std::shared_ptr<Dialogs> lpDialogs;
    std::shared_ptr<SNSession> lpDialogSession; // the session of the dialog being shown
    int iOutcome = 0; // what the shown dialog told, final once it has gone
    std::string _permission, _targetId, _userMessagePrompt, _attachment, _actionLinks;
    CSocialNet* lpObserver;
    std::shared_ptr<SNSession> socialnetsession; // the player's
    std::shared_ptr<SNSession> lpVisitorSession;  // a public page's own
    ZQXHttpHub* lpHub = nullptr;
    std::string sDefaultsPath;
};
