// The functions of the script object "SocialNet". None raises a script
// error: bad arguments give no result, 0, "" or false.
#include <js/Date.h>

#include <cinttypes>
#include <cstdio>

#include "CSocialNet.h"
#include "SNText.h"
#include "SocialNet.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"

// No hold: the engine owns the bridge for the runtime's whole life, and
// no call runs script (the dialogs only block this thread).
ZQXJS_TRAITS(CSocialNet, ZQXJSSlotTraits<CSocialNet, CSocialNet::kSocialNetClass,
                                        ZQXJS_NO_HOLD(CSocialNet, "the engine's client, which outlives the script runtime")>);
ZQXJS_TRAITS(CSocialNetRequest,
             ZQXJSSlotTraits<CSocialNetRequest, CSocialNet::kRequestClass,
                             ZQXJS_NO_HOLD(CSocialNetRequest, "it has no methods; cancelRequest only compares it")>);

namespace {

bool TwoStrings(JSContext* cx, const JS::CallArgs& args, std::string& a, std::string& b) {
    ZQXString x, y;
    if (!zqxJSArgStringIf(cx, args, 0, x) || !zqxJSArgStringIf(cx, args, 1, y)) return false;
    a = SNUtf8(x);
    b = SNUtf8(y);
    return true;
}

void ReturnText(JSContext* cx, const JS::CallArgs& args, const std::string& text) {
    if (JSString* s = zqxJSNewString(cx, ZQXString(text.c_str()))) args.rval().setString(s);
}

// "initWithProxy" and "initWithSecret": the key and the proxy address or
// the secret, both strings, or nothing happens.
template <void (SocialNet::*Init)(const std::string&, const std::string&)>
bool InitSession(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<CSocialNet>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, CSocialNet* self) {
        std::string key, other;
        if (TwoStrings(cx, args, key, other)) (self->Platform()->*Init)(key, other);
    });
}

// The dialogs block this thread until they have gone; they answer 1 for
// success and 0 otherwise.
ZQXJS_METHOD(CSocialNet, Login) {
    args.rval().setInt32(self->Platform()->Login());
}

ZQXJS_METHOD(CSocialNet, AskPermission) {
    SocialNet* sn = self->Platform();
    ZQXString permission;
    if (!zqxJSArgStringIf(cx, args, 0, permission)) {
        sn->dialogexitcode = 0;
        args.rval().setInt32(0);
        return;
    }
    args.rval().setInt32(sn->AskPermission(SNUtf8(permission)));
}

// A missing or non-string argument is the empty text.
ZQXJS_METHOD(CSocialNet, PublishFeed) {
    std::string texts[4];
    for (unsigned i = 0; i < 4; ++i)
        texts[i] = SNUtf8(zqxJSArgStringOr(cx, args, i, ZQXString()));
    args.rval().setInt32(self->Platform()->PublishFeed(texts[0], texts[1], texts[2], texts[3]));
}

ZQXJS_METHOD(CSocialNet, Logout) {
    self->Platform()->Logout();
}

ZQXJS_METHOD(CSocialNet, GetUserId) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(self->Platform()->Userid()));
    ReturnText(cx, args, text);
}

ZQXJS_METHOD(CSocialNet, GetSessionKey) {
    ReturnText(cx, args, self->Platform()->SessionKey());
}

ZQXJS_METHOD(CSocialNet, GetSessionSecret) {
    ReturnText(cx, args, self->Platform()->SessionSecret());
}

// The expiry as a Date (milliseconds, not the seconds, so it lands on the
// right day); the epoch without one.
ZQXJS_METHOD(CSocialNet, GetExpirationDate) {
    if (JSObject* date = JS::NewDateObject(cx, JS::TimeClip(static_cast<double>(self->Platform()->ExpirationDate()))))
        args.rval().setObject(*date);
    else
        zqxJSReportPending(cx);
}

ZQXJS_METHOD(CSocialNet, IsConnected) {
    args.rval().setBoolean(self->Platform()->IsConnected());
}

ZQXJS_METHOD(CSocialNet, Request) {
    if (JSObject* request = self->Request(cx, args)) args.rval().setObject(*request);
}

ZQXJS_METHOD(CSocialNet, CancelRequest) {
    // A reported or cancelled request's object has lost its native.
    if (CSocialNetRequest* request = zqxJSNativeArg<CSocialNetRequest>(args, 0)) self->CancelRequest(request);
}

} // namespace

extern const JSFunctionSpec kSocialNetFunctions[] = {
    ZQXJS_FN("initWithProxy", InitSession<&SocialNet::InitSessionWithProxy>),
    ZQXJS_FN("initWithSecret", InitSession<&SocialNet::InitSessionWithSecret>),
    ZQXJS_FN("login", Login),
    ZQXJS_FN("logout", Logout),
    ZQXJS_FN("getUserId", GetUserId),
    ZQXJS_FN("getSessionKey", GetSessionKey),
    ZQXJS_FN("getSessionSecret", GetSessionSecret),
    ZQXJS_FN("getExpirationDate", GetExpirationDate),
    ZQXJS_FN("isConnected", IsConnected),
    ZQXJS_FN("askPermission", AskPermission),
    ZQXJS_FN("publishFeed", PublishFeed),
    ZQXJS_FN("request", Request),
    ZQXJS_FN("cancelRequest", CancelRequest),
    JS_FS_END,
};

ZQXJS_BOUND_CLASS(CSocialNet, CSocialNet::kSocialNetClass);
// Requests carry no methods: "cancelRequest" takes them as its argument.
ZQXJS_BOUND_ROW(SocialNetRequest, CSocialNetRequest, CSocialNet::kRequestClass, &CSocialNet::InitClass);
