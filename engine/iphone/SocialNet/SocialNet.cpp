#include "SocialNet.h"

#include "CSocialNet.h"

SocialNet::~SocialNet() {
    if (socialnetsession) socialnetsession->RemoveDelegate(this);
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
    Adopt(SNSession::SessionForApplicationProxy(key, proxy, this));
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

void SocialNet::RequestDidLoad(SNRequest* request, const SNValue& result) {
    lpObserver->OnRequestDone(1, request, &result);
}

void SocialNet::RequestDidFail(SNRequest* request, const SNError&) {
    lpObserver->OnRequestDone(0, request, nullptr);
}
