#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "SNRequest.h"
#include "SNSession.h"

class CSocialNet;
class ZQXHttpHub;

// The social client's platform side: owns the session, starts the requests
// of the script object and hands their answers to its observer (the
// CSocialNet). Everything runs on the engine thread.
class SocialNet : public SNSessionDelegate, public SNRequestDelegate {
public:
    explicit SocialNet(CSocialNet* observer) : lpObserver(observer) {}
    ~SocialNet() override;
    SocialNet(const SocialNet&) = delete;
    SocialNet& operator=(const SocialNet&) = delete;

    // Where requests go out and where the session is kept; applied to the
    // session now and to every later one.
    void SetHub(ZQXHttpHub* hub);
    void SetDefaultsPath(const std::string& path);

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

    int dialogexitcode = 0;

    // SNSessionDelegate
    void SessionDidLogin(SNSession*, uint64_t) override { dialogexitcode = 1; }
    void SessionDidNotLogin(SNSession*) override { dialogexitcode = 0; }
    // SNRequestDelegate
    void RequestDidLoad(SNRequest* request, const SNValue& result) override;
    void RequestDidFail(SNRequest* request, const SNError& error) override;

private:
    void Adopt(const std::shared_ptr<SNSession>& session);
    CSocialNet* lpObserver;
    std::shared_ptr<SNSession> socialnetsession;
    ZQXHttpHub* lpHub = nullptr;
    std::string sDefaultsPath;
};
