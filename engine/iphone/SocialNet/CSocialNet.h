#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "CSocialNetAnswer.h"
#include "SNValue.h"
#include "ZQXJSBinding.h"
#include "ZQXSocialNet.h"

class SNRequest;
class SocialNet;

// One script call in flight: its REST request, its answer once it came,
// and the script values it reports to, rooted while it lives.
class CSocialNetRequest {
public:
    enum { kPending = 0, kAnswered = 1, kFailed = 2, kCancelled = 3 };
    std::shared_ptr<SNRequest> lpRequest;
    SNValue iAnswer;
    std::unique_ptr<CSocialNetAnswer> lpAnswer; // the answer's script value, being built
    int iState = kPending;
    // Plain roots: the function and the this-object are the script's own
    // and may serve other calls (their native slots are none of ours).
    JS::PersistentRootedObject iCallback;
    JS::PersistentRootedObject iThis;
    ZQXJSRoot iJSObj; // the "SocialNetRequest" object; its native is this

    ~CSocialNetRequest() { Drop(); }
    // Cancels a request still loading or waiting, clears the script
    // object's native and drops every root.
    void Drop();
};

// The engine side of the social client: the global "SocialNet" object of
// each script runtime, the list of script calls in flight, and their
// delivery to script callbacks once per engine frame.
class CSocialNet : public ZQXSocialNet {
public:
    static const JSClass kSocialNetClass;
    static const JSClass kRequestClass;

    CSocialNet();
    ~CSocialNet() override;
    CSocialNet(const CSocialNet&) = delete;
    CSocialNet& operator=(const CSocialNet&) = delete;

    // ZQXSocialNet
    void InitJSClass(JSContext* cx) override;
    // Registers "SocialNetRequest" and "SocialNet" in this runtime; the
    // prototype of "SocialNet" (the script object), or null (reported).
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    void Update() override;
    void FreeJSClass() override;

    // A request's end: the first pending script call that holds it takes
    // the answer (ok 1, moved out of answer) or the failure (ok 0);
    // anything else is ignored.
    void OnRequestDone(int ok, SNRequest* request, SNValue* answer);

    // For the script functions.
    SocialNet* Platform() { return lpSocialNet.get(); }
    JSObject* Request(JSContext* cx, const JS::CallArgs& args);
    void CancelRequest(CSocialNetRequest* request);
    size_t PendingCount();

private:
    void DropAll();
    JSContext* lpJSContext = nullptr;
    std::unique_ptr<SocialNet> lpSocialNet;
    std::recursive_mutex iLock;
    std::vector<std::shared_ptr<CSocialNetRequest>> iRequestionList;
    ZQXJSRoot iJSObj; // the "SocialNet" object of the current runtime
};
