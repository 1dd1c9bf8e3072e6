#include "SocialNet.h"

#include "CSocialNet.h"
#include "Dialogios.h"
#include "SNLoginDialog.h"
#include "UIWindow.h"
#include "ZQXMainThread.h"

SocialNet::SocialNet(CSocialNet* observer) : lpDialogs(std::make_shared<Dialogs>(this)), lpObserver(observer) {}

SocialNet::~SocialNet() {
    lpDialogs->Drop();
    if (socialnetsession) socialnetsession->RemoveDelegate(this);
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
        lpOwner->dialogexitcode = lpOwner->iOutcome;
    }
    Dialogios::closeDialog();
}

int SocialNet::RunDialog(void (SocialNet::*show)()) {
    dialogexitcode = 0;
    ZQXMainThread* main = Dialogios::MainThread();
    if (!main || !Dialogios::beginDialog()) return 0;
    iOutcome = 0;
    main->Post([this, show] { (this->*show)(); });
    Dialogios::endDialog();
    return dialogexitcode;
}

int SocialNet::Login() {
    return RunDialog(&SocialNet::showLoginDialog);
}

int SocialNet::AskPermission(const std::string& permission) {
    _permission = permission;
    return RunDialog(&SocialNet::showPermissionDialog);
}

int SocialNet::PublishFeed(const std::string& targetId, const std::string& userMessagePrompt,
                           const std::string& attachment, const std::string& actionLinks) {
    _targetId = targetId;
    _userMessagePrompt = userMessagePrompt;
    _attachment = attachment;
    _actionLinks = actionLinks;
    return RunDialog(&SocialNet::showpublishFeedDialog);
}

void SocialNet::Present(const std::shared_ptr<SNDialog>& dialog) {
    dialog->SetDelegate(lpDialogs);
    if (!UIWindow::KeyWindow()) {
        // Nowhere to show it: it ends as cancelled.
        dialog->DismissWithSuccess(false, false);
        return;
    }
    dialog->Show();
}

void SocialNet::showLoginDialog() {
    Present(std::make_shared<SNLoginDialog>(socialnetsession));
}

void SocialNet::showPermissionDialog() {
    Present(std::make_shared<SNPermissionDialog>(socialnetsession, _permission));
}

void SocialNet::showpublishFeedDialog() {
    auto dialog = std::make_shared<SNStreamDialog>(socialnetsession);
    dialog->SetStory(_targetId, _userMessagePrompt, _attachment, _actionLinks);
    Present(dialog);
}

void SocialNet::SetHub(ZQXHttpHub* hub) {
    lpHub = hub;
    if (socialnetsession) socialnetsession->SetHub(hub);
}

void SocialNet::SetDefaultsPath(const std::string& path) {
    sDefaultsPath = path;
    if (socialnetsession) socialnetsession->SetDefaultsPath(path);
}

void SocialNet::Adopt(const std::shared_ptr<SNSession>& session) {
    if (socialnetsession) socialnetsession->RemoveDelegate(this);
    socialnetsession = session;
    session->SetHub(lpHub);
    session->SetDefaultsPath(sDefaultsPath);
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
    if (socialnetsession) socialnetsession->Logout();
}

bool SocialNet::IsConnected() {
    return socialnetsession && socialnetsession->IsConnected();
}

uint64_t SocialNet::Userid() {
    return socialnetsession ? socialnetsession->Uid() : 0;
}

std::string SocialNet::SessionKey() {
    return socialnetsession ? socialnetsession->SessionKey() : std::string();
}

std::string SocialNet::SessionSecret() {
    return socialnetsession ? socialnetsession->SessionSecret() : std::string();
}

int64_t SocialNet::ExpirationDate() {
    return socialnetsession ? socialnetsession->ExpirationDate() : 0;
}

std::shared_ptr<SNRequest> SocialNet::NewRequest() {
    return socialnetsession ? SNRequest::RequestWithSession(socialnetsession, this) : nullptr;
}

void SocialNet::Poll() {
    if (socialnetsession) socialnetsession->Poll();
}

void SocialNet::RequestDidLoad(SNRequest* request, SNValue result) {
    lpObserver->OnRequestDone(1, request, &result); // moved out there
}

void SocialNet::RequestDidFail(SNRequest* request, const SNError&) {
    lpObserver->OnRequestDone(0, request, nullptr);
}
