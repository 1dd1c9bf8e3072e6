#include "ZQXJSSystem.h"

#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXSystem.h"

const JSClass ZQXJSSystem::kSystemClass = ZQXJS_CLASS("System");
const JSClass ZQXJSSystem::kAdSystemClass = ZQXJS_CLASS("AdSystem");

// The user functions reach the service through `this` ("System" and
// "Security" alike). No hold: the engine owns the service for the runtime's
// whole life.
ZQXJS_TRAITS(ZQXSystem, ZQXJSSlotTraits<ZQXSystem, ZQXJSSystem::kSystemClass>);
ZQXJS_BOUND_SINGLETON(System, ZQXJSSystem::kSystemClass);
ZQXJS_BOUND_SINGLETON(AdSystem, ZQXJSSystem::kAdSystemClass);

namespace {

// Saved credentials stay 30 days.
const int64_t kSavedLifeMs = 2592000000LL;

const JSFunctionSpec kUserAndSettingsFS[] = {
    JS_FN("loadDefaultUser", ZQXJSSystem::loadDefaultUser, 0, 0),
    JS_FN("setDefaultUser", ZQXJSSystem::setDefaultUser, 0, 0),
    JS_FN("getUserId", ZQXJSSystem::getUserId, 0, 0),
    JS_FN("hasPassword", ZQXJSSystem::hasPassword, 0, 0),
    JS_FN("genLoginString", ZQXJSSystem::genLoginString, 0, 0),
    JS_FN("clearPassword", ZQXJSSystem::clearPassword, 0, 0),
    JS_FN("savePassword", ZQXJSSystem::savePassword, 0, 0),
    JS_FN("getPassword", ZQXJSSystem::getPassword, 0, 0),
    JS_FN("setPassword", ZQXJSSystem::setPassword, 0, 0),
    JS_FN("setPasswordS", ZQXJSSystem::setPasswordS, 0, 0),
    JS_FN("getProperty", ZQXJSSystem::getProperty, 0, 0),
    JS_FN("getTotalMemory", ZQXJSSystem::getTotalMemory, 0, 0),
    JS_FN("getAvailMemory", ZQXJSSystem::getAvailMemory, 0, 0),
    JS_FN("enumAccessPoints", ZQXJSSystem::enumAccessPoints, 0, 0),
    JS_FN("setProxy", ZQXJSSystem::setProxy, 0, 0),
    JS_FN("setAccessPoint", ZQXJSSystem::setAccessPoint, 0, 0),
    JS_FN("clearCookies", ZQXJSSystem::clearCookies, 0, 0),
    JS_FN("clearCache", ZQXJSSystem::clearCache, 0, 0),
    JS_FN("optimizeCache", ZQXJSSystem::optimizeCache, 0, 0),
    JS_FN("setAppCache", ZQXJSSystem::setAppCache, 0, 0),
    JS_FN("closeAppCache", ZQXJSSystem::closeAppCache, 0, 0),
    JS_FN("clearAppCache", ZQXJSSystem::clearAppCache, 0, 0),
    JS_FN("optimizeAppCache", ZQXJSSystem::optimizeAppCache, 0, 0),
    JS_FS_END};

const JSFunctionSpec kUIAndPlatformFS[] = {
    JS_FN("snapShotItem", ZQXJSSystem::snapShotItem, 0, 0),
    JS_FN("fadeImage", ZQXJSSystem::fadeImage, 0, 0),
    JS_FN("vibra", ZQXJSSystem::vibra, 0, 0),
    JS_FN("getContacts", ZQXJSSystem::getContacts, 0, 0),
    JS_FN("setHTTPBatch", ZQXJSSystem::setHTTPBatch, 0, 0),
    JS_FN("download", ZQXJSSystem::download, 0, 0),
    JS_FN("getMirror", ZQXJSSystem::getMirror, 0, 0),
    JS_FN("setMirror", ZQXJSSystem::setMirror, 0, 0),
    JS_FN("cleanRes", ZQXJSSystem::cleanRes, 0, 0),
    JS_FN("lockRes", ZQXJSSystem::lockRes, 0, 0),
    JS_FN("unlockRes", ZQXJSSystem::unlockRes, 0, 0),
    JS_FN("createDataChannel", ZQXJSSystem::createDataChannel, 0, 0),
    JS_FN("loadFont", ZQXJSSystem::loadFont, 0, 0),
    JS_FN("getFontName", ZQXJSSystem::getFontName, 0, 0),
    JS_FN("cloneObject", ZQXJSSystem::cloneObject, 0, 0),
    JS_FS_END};

const JSFunctionSpec kAdFS[] = {JS_FN("init", ZQXJSSystem::adInit, 0, 0), JS_FN("show", ZQXJSSystem::adShow, 0, 0),
                                JS_FN("hide", ZQXJSSystem::adHide, 0, 0), JS_FS_END};

ZQXDomain* SecurityDomain(ZQXEngine* engine) {
    return engine->GetDomain(ZQXString(ZQX_T("Security")));
}

// Writes one saved-credential cookie (never sent with URLs) and stores the
// jar at once, so a crash does not lose it.
void SetSecurityCookie(ZQXEngine* engine, const unsigned short* name, const ZQXString& value, int64_t expiry) {
    ZQXDomain* domain = SecurityDomain(engine);
    if (!domain) return;
    domain->SetCookie(ZQXString(name), value, ZQXDate(expiry), 1);
    engine->SaveDomain(domain);
}

} // namespace

JSObject* ZQXJSSystem::InitClass(JSContext* cx, JS::HandleObject global, ZQXSystem* system) {
    JS::RootedObject sys(cx, zqxJSDefineSingleton(cx, global, kSystemClass, system, kUserAndSettingsFS));
    if (sys) {
        const struct {
            const char* name;
            int value;
        } constants[] = {{"BuyItem", 0}, {"UseItem", 1}, {"DiscardItem", 3}, {"ChangePassword", 4}, {"ChangeUserInfo", 5}};
        for (const auto& c : constants)
            if (!JS_DefineProperty(cx, sys, c.name, c.value, JSPROP_READONLY | JSPROP_PERMANENT)) sys = nullptr;
        if (sys && !JS_DefineFunctions(cx, sys, kUIAndPlatformFS)) sys = nullptr;
        if (sys && !JS_DefineProperty(cx, global, "Security", sys, 0)) sys = nullptr;
    }
    if (!sys) zqxJSReportPending(cx);
    zqxJSDefineSingleton(cx, global, kAdSystemClass, system, kAdFS);
    return sys;
}

bool ZQXJSSystem::loadDefaultUser(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs&, ZQXSystem* sys) {
        ZQXEngine* engine = zqxJSEngine(cx);
        if (!engine) return;
        if (ZQXDomain* domain = SecurityDomain(engine)) {
            domain->GetCookie(ZQXString(ZQX_T("UserId")), sys->GetUserId());
            domain->GetCookie(ZQXString(ZQX_T("Password")), sys->GetPassword());
        }
    });
}

bool ZQXJSSystem::setDefaultUser(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        ZQXEngine* engine = zqxJSEngine(cx);
        if (!engine || args.length() < 1) return;
        ZQXString id;
        zqxJSVAL2String(cx, args[0], id);
        sys->GetUserId() = id;
        const int64_t expiry = ZQXDate::NowTime() + kSavedLifeMs;
        SetSecurityCookie(engine, ZQX_T("UserId"), id, expiry);
        SetSecurityCookie(engine, ZQX_T("Password"), ZQXString(), expiry);
    });
}

bool ZQXJSSystem::getUserId(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        zqxJSPutText(cx, args, sys->GetUserId());
    });
}

bool ZQXJSSystem::hasPassword(JSContext*, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // False also without a service: the one answer this function always gives.
    ZQXSystem* sys = zqxJSThisOf<ZQXSystem>(args);
    args.rval().setBoolean(sys && sys->GetPassword().Len() > 0);
    return true;
}

bool ZQXJSSystem::genLoginString(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        if (args.length() < 1 || args[0].isNullOrUndefined()) return;
        ZQXString key;
        zqxJSVAL2String(cx, args[0], key);
        zqxJSPutText(cx, args, sys->GenLoginString(key));
    });
}

bool ZQXJSSystem::clearPassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    if (ZQXEngine* engine = zqxJSEngine(cx)) SetSecurityCookie(engine, ZQX_T("Password"), ZQXString(), ZQXDate::NowTime());
    return true;
}

bool ZQXJSSystem::savePassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs&, ZQXSystem* sys) {
        ZQXEngine* engine = zqxJSEngine(cx);
        if (!engine) return;
        const int64_t expiry = ZQXDate::NowTime() + kSavedLifeMs;
        SetSecurityCookie(engine, ZQX_T("UserId"), sys->GetUserId(), expiry);
        SetSecurityCookie(engine, ZQX_T("Password"), sys->GetPassword(), expiry);
    });
}

bool ZQXJSSystem::getPassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        zqxJSPutText(cx, args, sys->GetPassword());
    });
}

bool ZQXJSSystem::setPassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        if (args.length() < 1 || !args[0].isString()) return;
        zqxJSVAL2String(cx, args[0], sys->GetPassword());
    });
}

bool ZQXJSSystem::setPasswordS(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        if (args.length() < 1 || !args[0].isString()) return;
        ZQXString plain;
        zqxJSVAL2String(cx, args[0], plain);
        const ZQXString id = sys->GetUserId();
        sys->SetLoginInfo(id, plain);
        ZQXSystem::WipeText(plain);
    });
}
