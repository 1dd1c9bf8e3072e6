#include "CSocialNet.h"

#include <algorithm>
#include <utility>

#include "CSocialNetAnswer.h"
#include "SNRequest.h"
#include "SNText.h"
#include "SocialNet.h"
#include "ZQXEngine.h"
#include "ZQXJSConvert.h"

const JSClass CSocialNet::kSocialNetClass = ZQXJS_CLASS("SocialNet");
const JSClass CSocialNet::kRequestClass = ZQXJS_CLASS("SocialNetRequest");

// The script functions (CSocialNetJS.cpp).
extern const JSFunctionSpec kSocialNetFunctions[];

void CSocialNetRequest::Drop() {
    if (lpRequest) {
        std::shared_ptr<SNRequest> request = std::move(lpRequest);
        request->SetDelegate(nullptr);
        request->Cancel();
    }
    lpAnswer.reset();
    iJSObj.Reset();
    iCallback.reset();
    iThis.reset();
}

CSocialNet::CSocialNet() : lpSocialNet(new SocialNet(this)) {}

CSocialNet::~CSocialNet() {
    DropAll();
}

void CSocialNet::DropAll() {
    std::vector<std::shared_ptr<CSocialNetRequest>> all;
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        all.swap(iRequestionList);
    }
    for (auto& r : all) {
        r->iState = CSocialNetRequest::kCancelled;
        r->Drop();
    }
    iJSObj.Reset();
}

void CSocialNet::FreeJSClass() {
    // Calls of a runtime that goes never report: their callbacks belong to it.
    DropAll();
    lpJSContext = nullptr;
    lpSocialNet->EndApplication(); // the runtime goes with its application
    lpSocialNet->SetHub(nullptr); // the next runtime's engine gives it again
}

void CSocialNet::InitJSClass(JSContext* cx) {
    if (lpJSContext) FreeJSClass();
    lpJSContext = cx;
    if (ZQXEngine* engine = zqxJSEngine(cx)) {
        lpSocialNet->SetHub(engine->GetHttpHub());
        lpSocialNet->SetDefaultsPath(SNUtf8(engine->GetSavePath()) + "/SocialNet.defaults");
    }
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (!global) return;
    // "SocialNet" is the class's prototype itself, carrying the bridge.
    JS::RootedObject obj(cx, InitClass(cx, global));
    if (!obj || !JS_DefineProperty(cx, global, "SocialNet", obj, JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT)) {
        zqxJSReportPending(cx);
        return;
    }
    zqxJSSetNative(obj, this);
    iJSObj.Set(cx, obj);
}

JSObject* CSocialNet::InitClass(JSContext* cx, JS::HandleObject global) {
    if (!zqxJSInitClass(cx, global, kRequestClass, nullptr, nullptr)) return nullptr;
    return zqxJSInitClass(cx, global, kSocialNetClass, nullptr, kSocialNetFunctions);
}

JSObject* CSocialNet::Request(JSContext* cx, const JS::CallArgs& args) {
    JS::RootedObject description(cx, zqxJSArgObject(args, 0));
    if (!description) return nullptr;
    JS::RootedValue method(cx), params(cx);
    if (zqxJSReadStopped(cx) || !JS_GetProperty(cx, description, "method", &method) || !JS_GetProperty(cx, description, "params", &params)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    if (!method.isString() || !params.isObject()) return nullptr;
    ZQXString methodText;
    zqxJSStringToText(cx, method.toString(), methodText);

    // Only string values of string-named properties are sent.
    SNParams sent;
    JS::RootedObject paramsObj(cx, &params.toObject());
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, paramsObj, &ids)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    JS::RootedValue value(cx);
    for (size_t i = 0; i < ids.length() && !zqxJSReadStopped(cx); ++i) {
        if (!ids[i].isString()) continue;
        if (!JS_GetPropertyById(cx, paramsObj, ids[i], &value)) {
            zqxJSReportPending(cx);
            continue;
        }
        if (!value.isString()) continue;
        ZQXString name, text;
        zqxJSStringToText(cx, ids[i].toString(), name);
        zqxJSStringToText(cx, value.toString(), text);
        sent[SNUtf8(name)] = {SNUtf8(text), true};
    }
    if (zqxJSRunEnded(cx)) return nullptr; // a stopped run's params were cut short: nothing is sent

    auto request = std::make_shared<CSocialNetRequest>();
    JS::RootedObject jsRequest(cx, zqxJSNewObject(cx, kRequestClass, request.get()));
    if (!jsRequest) return nullptr;
    request->iJSObj.Set(cx, jsRequest);
    if (JSObject* callback = zqxJSArgFunction(args, 1)) request->iCallback.init(cx, callback);
    if (JSObject* thisObj = zqxJSArgObject(args, 2)) request->iThis.init(cx, thisObj);
    // In the list before it is sent: a failure reported at once finds it.
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        iRequestionList.push_back(request);
    }
    if (std::shared_ptr<SNRequest> call = lpSocialNet->NewRequest()) {
        request->lpRequest = call;
        call->Call(SNUtf8(methodText), sent);
    }
    return jsRequest;
}

void CSocialNet::CancelRequest(CSocialNetRequest* request) {
    std::shared_ptr<CSocialNetRequest> held;
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        auto it = std::find_if(iRequestionList.begin(), iRequestionList.end(),
                               [request](const std::shared_ptr<CSocialNetRequest>& r) { return r.get() == request; });
        if (it != iRequestionList.end()) {
            held = *it;
            iRequestionList.erase(it);
        }
    }
    // Pending, or answered but not yet reported (Update holds it then): it
    // never reports.
    request->iState = CSocialNetRequest::kCancelled;
    request->Drop();
}

void CSocialNet::OnRequestDone(int ok, SNRequest* request, SNValue* answer) {
    std::lock_guard<std::recursive_mutex> g(iLock);
    for (auto& r : iRequestionList) {
        if (r->lpRequest.get() != request || r->iState != CSocialNetRequest::kPending) continue;
        r->iState = ok ? CSocialNetRequest::kAnswered : CSocialNetRequest::kFailed;
        if (ok && answer) r->iAnswer = std::move(*answer);
        return;
    }
}

size_t CSocialNet::PendingCount() {
    std::lock_guard<std::recursive_mutex> g(iLock);
    return iRequestionList.size();
}

void CSocialNet::Update() {
    lpSocialNet->Poll();
    JSContext* cx = lpJSContext;
    // The finished calls leave the list before any callback runs: a callback
    // may cancel calls or start new ones.
    std::vector<std::shared_ptr<CSocialNetRequest>> done;
    {
        std::lock_guard<std::recursive_mutex> g(iLock);
        // Answers become script values a slice a frame, shared by the calls
        // in list order; a call reports once its answer is whole.
        size_t budget = CSocialNetAnswer::kValuesPerSlice;
        for (auto& r : iRequestionList) {
            if (r->iState != CSocialNetRequest::kAnswered || !cx) continue;
            if (!r->lpAnswer) r->lpAnswer.reset(new CSocialNetAnswer(cx, std::move(r->iAnswer)));
            r->lpAnswer->Build(budget);
        }
        auto finished = [cx](const std::shared_ptr<CSocialNetRequest>& r) {
            return r->iState == CSocialNetRequest::kFailed ||
                   (r->iState == CSocialNetRequest::kAnswered && (!cx || r->lpAnswer->Done()));
        };
        for (auto& r : iRequestionList)
            if (finished(r)) done.push_back(r);
        iRequestionList.erase(std::remove_if(iRequestionList.begin(), iRequestionList.end(), finished),
                              iRequestionList.end());
    }
    for (auto& r : done) {
        r->lpRequest.reset();
        // A callback before this one may have cancelled it.
        if (!cx || r->iState == CSocialNetRequest::kCancelled || !r->iCallback.initialized() || !r->iCallback) {
            r->Drop();
            continue;
        }
        JS::RootedValue callback(cx, JS::ObjectValue(*r->iCallback));
        JS::RootedObject thisObj(cx, r->iThis.initialized() && r->iThis ? r->iThis.get() : JS::CurrentGlobalOrNull(cx));
        JS::RootedValueArray<2> argv(cx);
        argv[0].setInt32(r->iState == CSocialNetRequest::kAnswered ? 1 : 0);
        argv[1].setNull();
        if (r->iState == CSocialNetRequest::kAnswered) {
            if (!r->lpAnswer->Failed())
                argv[1].setObject(*r->lpAnswer->Result());
            else
                zqxJSReportPending(cx);
        }
        // Its own "cancelRequest" inside the callback finds nothing to do.
        r->iJSObj.Reset();
        JS::RootedValue rval(cx);
        zqxJSCall(cx, thisObj, callback, argv, &rval);
        r->Drop();
    }
}
