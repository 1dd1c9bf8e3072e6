/*
 * Answers the script's session calls from the session of the running page, chosen anew on each
 * call, and turns dialogs into blocking calls. A dialog call enters RunDialog, which posts a show
 * method to the main thread and waits. Present hands the dialog the Dialogs delegate, which notes
 * the outcome and, at dismissal, copies it to dialogexitcode and wakes the engine thread. Request
 * answers come back through the request delegate methods and go straight to the observer.
 */
#include "SocialNet.h"

#include "CSocialNet.h"
#include "Dialogios.h"
#include "SNLoginDialog.h"
#include "UIWindow.h"
#include "ZQXDebug.h"
#include "ZQXHttpHub.h"
#include "ZQXMainThread.h"
#include "ZQXPageReach.h"
#include "ZQXScriptPlace.h"

SocialNet::SocialNet(CSocialNet* observer) : lpDialogs(std::make_shared<Dialogs>(this)), lpObserver(observer) {}

// Drop comes first: it waits for a dialog callback still running, and later ones find no owner.
// The sessions are shared and may live on elsewhere, so they must forget this delegate.
SocialNet::~SocialNet() {
    lpDialogs->Drop();
    if (socialnetsession) socialnetsession->RemoveDelegate(this);
    if (lpVisitorSession) lpVisitorSession->RemoveDelegate(this);
}

bool SocialNet::PublicPage() {
    ZQXPageTicket ticket;
    if (lpHub) lpHub->IssuePageTicket(ticket);
    return ticket.Public();
}

// Callers copy the pointer, which keeps the session alive through their call even if the slot is
// replaced.
std::shared_ptr<SNSession>& SocialNet::Current() {
    return PublicPage() ? lpVisitorSession : socialnetsession;
}

void SocialNet::EndApplication() {
    if (!lpVisitorSession) return;
    lpVisitorSession->RemoveDelegate(this);
    lpVisitorSession->DeleteSocialNetCookies(); // its own: gone even where a dialog still holds it
    lpVisitorSession.reset();
}

void SocialNet::Dialogs::Drop() {
    std::lock_guard<std::mutex> hold(iLock);
    lpOwner = nullptr;
}

void SocialNet::Dialogs::DialogDidSucceed(SNDialog*) {
    std::lock_guard<std::mutex> hold(iLock);
    if (lpOwner) lpOwner->iOutcome = 1;
}

void SocialNet::Dialogs::DialogDidCancel(SNDialog*) {
    std::lock_guard<std::mutex> hold(iLock);
    if (lpOwner) lpOwner->iOutcome = 0;
}

void SocialNet::Dialogs::DialogDidFailWithError(SNDialog*, const UIWebError&) {
    std::lock_guard<std::mutex> hold(iLock);
    if (lpOwner) lpOwner->iOutcome = 0;
}

// The outcome is set and the engine thread woken only once the dialog has
// gone: a session delegate heard while it closes (the log-in that a
// permission dialog without a session cancels) cannot change it.
void SocialNet::Dialogs::DialogDidDismiss(SNDialog*) {
    {
        std::lock_guard<std::mutex> hold(iLock);
        if (!lpOwner) return;
        // A dialog that succeeded left iOutcome at 1; should the session then report no log-in,
        // dialogexitcode falls to 0 and is put back to 1 here.
        lpOwner->dialogexitcode = lpOwner->iOutcome;
    }
    // Called without the lock, since the woken engine thread may go on to destroy the owner, and
    // Drop takes the same lock.
    Dialogios::closeDialog();
}

int SocialNet::RunDialog(void (SocialNet::*show)(), const char* call) {
    dialogexitcode = 0;
    // A dialog without a session would fall back on the shared one, the
    // player's: a public page shows none before it opened its own.
    const bool visitor = PublicPage();
    if (visitor && !lpVisitorSession) {
        ZQX_DPF(1, "SocialNet.%s refused: a page from a public address uses only a session it opened itself%s", call,
                ZQXScriptPlace::Suffix("").c_str());
        return 0;
    }
    // Fixed before the post, so the main thread shows the dialog for this session and never picks
    // one itself.
    lpDialogSession = visitor ? lpVisitorSession : socialnetsession;
    ZQXMainThread* main = Dialogios::MainThread();
    if (!main || !Dialogios::beginDialog()) return 0;
    iOutcome = 0;
    // Capturing this relies on the wait in endDialog below, which lasts until closeDialog is
    // called at dismissal.
    main->Post([this, show] { (this->*show)(); });
    Dialogios::endDialog();
    lpDialogSession.reset();
    return dialogexitcode;
}

int SocialNet::Login() {
    return RunDialog(&SocialNet::showLoginDialog, "login");
}

int SocialNet::AskPermission(const std::string& permission) {
    // The show methods take no arguments, so texts pass through members, written before the post
    // and read on the main thread while this thread waits.
    _permission = permission;
    return RunDialog(&SocialNet::showPermissionDialog, "askPermission");
}

int SocialNet::PublishFeed(const std::string& targetId, const std::string& userMessagePrompt,
                           const std::string& attachment, const std::string& actionLinks) {
    _targetId = targetId;
    _userMessagePrompt = userMessagePrompt;
    _attachment = attachment;
    _actionLinks = actionLinks;
    return RunDialog(&SocialNet::showpublishFeedDialog, "publishFeed");
}

void SocialNet::Present(const std::shared_ptr<SNDialog>& dialog) {
    // Set before either way out: DismissWithSuccess must reach DialogDidDismiss too, or RunDialog
    // would wait for good.
    dialog->SetDelegate(lpDialogs);
    if (!UIWindow::KeyWindow()) {
        // Nowhere to show it: it ends as cancelled.
        dialog->DismissWithSuccess(false, false);
        return;
    }
    dialog->Show();
}

void SocialNet::showLoginDialog() {
    Present(std::make_shared<SNLoginDialog>(lpDialogSession));
}

void SocialNet::showPermissionDialog() {
    Present(std::make_shared<SNPermissionDialog>(lpDialogSession, _permission));
}

void SocialNet::showpublishFeedDialog() {
    auto dialog = std::make_shared<SNStreamDialog>(lpDialogSession);
    dialog->SetStory(_targetId, _userMessagePrompt, _attachment, _actionLinks);
    Present(dialog);
}

void SocialNet::SetHub(ZQXHttpHub* hub) {
    lpHub = hub;
    if (socialnetsession) socialnetsession->SetHub(hub);
    if (lpVisitorSession) lpVisitorSession->SetHub(hub);
}

void SocialNet::SetDefaultsPath(const std::string& path) {
    sDefaultsPath = path;
    if (socialnetsession) socialnetsession->SetDefaultsPath(path);
}

// The page decides which slot is replaced, so a public page cannot displace the player's session.
// The old session loses its delegate before it is let go, as others may still hold it.
void SocialNet::Adopt(const std::shared_ptr<SNSession>& session) {
    const bool visitor = PublicPage();
    std::shared_ptr<SNSession>& slot = visitor ? lpVisitorSession : socialnetsession;
    if (slot) slot->RemoveDelegate(this);
    slot = session;
    session->SetHub(lpHub);
    if (visitor) {
        session->SetPlayers(false);
        // Never the shared session either: the player's dialogs fall back on it.
        if (SNSession::Session() == session) SNSession::SetSession(nullptr);
    } else {
        session->SetDefaultsPath(sDefaultsPath);
    }
}

void SocialNet::InitSessionWithSecret(const std::string& key, const std::string& secret) {
    Adopt(SNSession::SessionForApplication(key, secret, this));
}

void SocialNet::InitSessionWithProxy(const std::string& key, const std::string& proxy) {
    // The page chose the proxy: the token goes there only where the page
    // itself may reach.
    ZQXPageTicket rule;
    if (lpHub) lpHub->IssuePageTicket(rule);
    Adopt(SNSession::SessionForApplicationProxy(key, proxy, rule, this));
}

void SocialNet::Logout() {
    if (std::shared_ptr<SNSession> session = Current()) session->Logout();
}

bool SocialNet::IsConnected() {
    std::shared_ptr<SNSession> session = Current();
    return session && session->IsConnected();
}

uint64_t SocialNet::Userid() {
    std::shared_ptr<SNSession> session = Current();
    return session ? session->Uid() : 0;
}

std::string SocialNet::SessionKey() {
    std::shared_ptr<SNSession> session = Current();
    return session ? session->SessionKey() : std::string();
}

std::string SocialNet::SessionSecret() {
    std::shared_ptr<SNSession> session = Current();
    return session ? session->SessionSecret() : std::string();
}

int64_t SocialNet::ExpirationDate() {
    std::shared_ptr<SNSession> session = Current();
    return session ? session->ExpirationDate() : 0;
}

std::shared_ptr<SNRequest> SocialNet::NewRequest() {
    std::shared_ptr<SNSession> session = Current();
    return session ? SNRequest::RequestWithSession(session, this) : nullptr;
}

// Both are polled whichever page runs, so the player's session keeps its timer going while a
// public page is shown.
void SocialNet::Poll() {
    if (socialnetsession) socialnetsession->Poll();
    if (lpVisitorSession) lpVisitorSession->Poll();
}

void SocialNet::RequestDidLoad(SNRequest* request, SNValue result) {
    // The observer gets a pointer to this call's own copy, valid only until it returns.
    lpObserver->OnRequestDone(1, request, &result); // moved out there
}

void SocialNet::RequestDidFail(SNRequest* request, const SNError&) {
    // The error's details end here: the observer learns only the 0 and gets no result.
    lpObserver->OnRequestDone(0, request, nullptr);
}
