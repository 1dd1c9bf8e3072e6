// The functions of the script object "SocialNet". None raises a script
// error: bad arguments give no result, 0, "" or false.
#include <js/Date.h>

#include <cinttypes>
#include <cstdio>

#include "CSocialNet.h"
#include "SNText.h"
#include "SocialNet.h"
#include "ZQXJSConvert.h"

namespace {

SocialNet* Platform(JSContext* cx, const JS::CallArgs& args) {
    CSocialNet* bridge = zqxJSThis<CSocialNet>(cx, args, CSocialNet::kSocialNetClass);
    return bridge ? bridge->Platform() : nullptr;
}

bool TwoStrings(JSContext* cx, const JS::CallArgs& args, std::string& a, std::string& b) {
    if (args.length() < 2 || !args[0].isString() || !args[1].isString()) return false;
    ZQXString x, y;
    zqxJSStringToText(cx, args[0].toString(), x);
    zqxJSStringToText(cx, args[1].toString(), y);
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
    JS::CallArgs args = zqxJSArgs(argc, vp);
    std::string key, other;
    if (SocialNet* sn = Platform(cx, args))
        if (TwoStrings(cx, args, key, other)) (sn->*Init)(key, other);
    return true;
}

// The dialogs block this thread until they have gone; they answer 1 for
// success and 0 otherwise.
bool Login(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (SocialNet* sn = Platform(cx, args)) args.rval().setInt32(sn->Login());
    return true;
}

bool AskPermission(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    SocialNet* sn = Platform(cx, args);
    if (!sn) return true;
    if (args.length() < 1 || !args[0].isString()) {
        sn->dialogexitcode = 0;
        args.rval().setInt32(0);
        return true;
    }
    ZQXString permission;
    zqxJSStringToText(cx, args[0].toString(), permission);
    args.rval().setInt32(sn->AskPermission(SNUtf8(permission)));
    return true;
}

// A missing or non-string argument is the empty text.
std::string TextArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    if (args.length() <= i || !args[i].isString()) return "";
    ZQXString text;
    zqxJSStringToText(cx, args[i].toString(), text);
    return SNUtf8(text);
}

bool PublishFeed(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (SocialNet* sn = Platform(cx, args))
        args.rval().setInt32(
            sn->PublishFeed(TextArg(cx, args, 0), TextArg(cx, args, 1), TextArg(cx, args, 2), TextArg(cx, args, 3)));
    return true;
}

bool Logout(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (SocialNet* sn = Platform(cx, args)) sn->Logout();
    return true;
}

bool GetUserId(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (SocialNet* sn = Platform(cx, args)) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(sn->Userid()));
        ReturnText(cx, args, text);
    }
    return true;
}

bool GetSessionKey(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (SocialNet* sn = Platform(cx, args)) ReturnText(cx, args, sn->SessionKey());
    return true;
}

bool GetSessionSecret(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (SocialNet* sn = Platform(cx, args)) ReturnText(cx, args, sn->SessionSecret());
    return true;
}

// The expiry as a Date (milliseconds, not the seconds, so it lands on the
// right day); the epoch without one.
bool GetExpirationDate(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (SocialNet* sn = Platform(cx, args)) {
        if (JSObject* date = JS::NewDateObject(cx, JS::TimeClip(static_cast<double>(sn->ExpirationDate()))))
            args.rval().setObject(*date);
        else
            zqxJSReportPending(cx);
    }
    return true;
}

bool IsConnected(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (SocialNet* sn = Platform(cx, args)) args.rval().setBoolean(sn->IsConnected());
    return true;
}

bool Request(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (CSocialNet* bridge = zqxJSThis<CSocialNet>(cx, args, CSocialNet::kSocialNetClass))
        if (JSObject* request = bridge->Request(cx, args)) args.rval().setObject(*request);
    return true;
}

bool CancelRequest(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    CSocialNet* bridge = zqxJSThis<CSocialNet>(cx, args, CSocialNet::kSocialNetClass);
    if (!bridge || args.length() < 1 || !args[0].isObject()) return true;
    // A reported or cancelled request's object has lost its native.
    if (auto* request = zqxJSNative<CSocialNetRequest>(&args[0].toObject(), CSocialNet::kRequestClass))
        bridge->CancelRequest(request);
    return true;
}

} // namespace

extern const JSFunctionSpec kSocialNetFunctions[] = {
    JS_FN("initWithProxy", InitSession<&SocialNet::InitSessionWithProxy>, 0, 0),
    JS_FN("initWithSecret", InitSession<&SocialNet::InitSessionWithSecret>, 0, 0),
    JS_FN("login", Login, 0, 0),
    JS_FN("logout", Logout, 0, 0),
    JS_FN("getUserId", GetUserId, 0, 0),
    JS_FN("getSessionKey", GetSessionKey, 0, 0),
    JS_FN("getSessionSecret", GetSessionSecret, 0, 0),
    JS_FN("getExpirationDate", GetExpirationDate, 0, 0),
    JS_FN("isConnected", IsConnected, 0, 0),
    JS_FN("askPermission", AskPermission, 0, 0),
    JS_FN("publishFeed", PublishFeed, 0, 0),
    JS_FN("request", Request, 0, 0),
    JS_FN("cancelRequest", CancelRequest, 0, 0),
    JS_FS_END,
};
