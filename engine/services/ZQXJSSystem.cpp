/*
 * Binds the System and AdSystem script objects to one ZQXSystem and implements the log-in calls. A
 * log-in lives in two places: in memory inside ZQXSystem, and as the UserId, Password and Owner
 * cookies of the "Security" domain. loadDefaultUser copies it from the jar to memory and
 * savePassword copies it back, while the setters change memory first. ZQXAppRights stands between
 * scripts and both places: handing out the log-in in memory needs MayReadLogIn, and overwriting
 * the jar needs MayWriteSaved. The setters call TakeLogIn before they write to memory.
 */
#include "ZQXJSSystem.h"

#include "ZQXAppRights.h"
#include "ZQXCallDoor.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXScriptPlace.h"
#include "ZQXSystem.h"

const JSClass ZQXJSSystem::kSystemClass = ZQXJS_CLASS("System");
const JSClass ZQXJSSystem::kAdSystemClass = ZQXJS_CLASS("AdSystem");

ZQXJS_BOUND_SINGLETON(System, ZQXJSSystem::kSystemClass);
ZQXJS_BOUND_SINGLETON(AdSystem, ZQXJSSystem::kAdSystemClass);

namespace {

constexpr char kClearCookies[] = "System.clearCookies";

// Saved credentials stay 30 days.
const int64_t kSavedLifeMs = 2592000000LL;

// clearCookies is bound through a door because its body relies on that door to stop a public page
// that names another host. Binding it with plain ZQXJS_FN would lose that check.
const JSFunctionSpec kUserAndSettingsFS[] = {
    ZQXJS_FN("loadDefaultUser", ZQXJSSystem::loadDefaultUser),
    ZQXJS_FN("setDefaultUser", ZQXJSSystem::setDefaultUser),
    ZQXJS_FN("getUserId", ZQXJSSystem::getUserId),
    ZQXJS_FN("hasPassword", ZQXJSSystem::hasPassword),
    ZQXJS_FN("genLoginString", ZQXJSSystem::genLoginString),
    ZQXJS_FN("clearPassword", ZQXJSSystem::clearPassword),
    ZQXJS_FN("savePassword", ZQXJSSystem::savePassword),
    ZQXJS_FN("getPassword", ZQXJSSystem::getPassword),
    ZQXJS_FN("setPassword", ZQXJSSystem::setPassword),
    ZQXJS_FN("setPasswordS", ZQXJSSystem::setPasswordS),
    ZQXJS_FN("getProperty", ZQXJSSystem::getProperty),
    ZQXJS_FN("getTotalMemory", ZQXJSSystem::getTotalMemory),
    ZQXJS_FN("getAvailMemory", ZQXJSSystem::getAvailMemory),
    ZQXJS_FN("enumAccessPoints", ZQXJSSystem::enumAccessPoints),
    ZQXJS_FN("setProxy", ZQXJSSystem::setProxy),
    ZQXJS_FN("setAccessPoint", ZQXJSSystem::setAccessPoint),
    ZQXJS_FN_DOOR("clearCookies", kClearCookies, ZQXJSSystem::clearCookies, 0),
    ZQXJS_FN("clearCache", ZQXJSSystem::clearCache),
    ZQXJS_FN("optimizeCache", ZQXJSSystem::optimizeCache),
    ZQXJS_FN("setAppCache", ZQXJSSystem::setAppCache),
    ZQXJS_FN("closeAppCache", ZQXJSSystem::closeAppCache),
    ZQXJS_FN("clearAppCache", ZQXJSSystem::clearAppCache),
    ZQXJS_FN("optimizeAppCache", ZQXJSSystem::optimizeAppCache),
    JS_FS_END};

constexpr char kDownload[] = "System.download";

const JSFunctionSpec kUIAndPlatformFS[] = {
    ZQXJS_FN("snapShotItem", ZQXJSSystem::snapShotItem),
    ZQXJS_FN("fadeImage", ZQXJSSystem::fadeImage),
    ZQXJS_FN("vibra", ZQXJSSystem::vibra),
    ZQXJS_FN("getContacts", ZQXJSSystem::getContacts),
    ZQXJS_FN("setHTTPBatch", ZQXJSSystem::setHTTPBatch),
    ZQXJS_FN_DOOR("download", kDownload, ZQXJSSystem::download, 0),
    ZQXJS_FN("getMirror", ZQXJSSystem::getMirror),
    ZQXJS_FN("setMirror", ZQXJSSystem::setMirror),
    ZQXJS_FN("cleanRes", ZQXJSSystem::cleanRes),
    ZQXJS_FN("lockRes", ZQXJSSystem::lockRes),
    ZQXJS_FN("unlockRes", ZQXJSSystem::unlockRes),
    ZQXJS_FN("createDataChannel", ZQXJSSystem::createDataChannel),
    ZQXJS_FN("loadFont", ZQXJSSystem::loadFont),
    ZQXJS_FN("getFontName", ZQXJSSystem::getFontName),
    ZQXJS_FN("cloneObject", ZQXJSSystem::cloneObject),
    JS_FS_END};

const JSFunctionSpec kAdFS[] = {ZQXJS_FN("init", ZQXJSSystem::adInit), ZQXJS_FN("show", ZQXJSSystem::adShow),
                                ZQXJS_FN("hide", ZQXJSSystem::adHide), JS_FS_END};

// The one place that names the domain of the saved log-in. Callers test the result for null before
// using it.
ZQXDomain* SecurityDomain(ZQXEngine* engine) {
    return engine->GetDomain(ZQXString(ZQX_T("Security")));
}

// Writes one saved-credential cookie (never sent with URLs) and stores the
// jar at once, so a crash does not lose it.
// Whether the jar took it (a refusal has its line).
bool SetSecurityCookie(ZQXEngine* engine, const unsigned short* name, const ZQXString& value, int64_t expiry) {
    ZQXDomain* domain = SecurityDomain(engine);
    if (!domain) return false;
    // SetCookie answers 0 when the cookie was taken. The jar is stored after a refusal too, and
    // the return value speaks for the cookie alone, not for the storing.
    const bool stored = domain->SetCookie(ZQXString(name), value, ZQXDate(expiry), 1) == 0;
    engine->SaveDomain(domain);
    return stored;
}

// Who saved the log-in the "Security" jar keeps ("" for this machine's
// pages, and for a jar written before owners were kept).
ZQXString SavedOwner(ZQXDomain* domain) {
    ZQXString owner;
    domain->GetCookie(ZQXString(ZQX_T("Owner")), owner);
    return owner;
}

// Whether the jar keeps a log-in at all.
bool SavedLogIn(ZQXDomain* domain) {
    ZQXString id, digest;
    domain->GetCookie(ZQXString(ZQX_T("UserId")), id);
    domain->GetCookie(ZQXString(ZQX_T("Password")), digest);
    // Either value is enough. setDefaultUser saves an id with an empty digest, and clearPassword
    // can leave an id alone; such a log-in still belongs to its owner and must not count as free
    // to overwrite. The answer is taken before the digest is wiped, since wiping would spoil the
    // test.
    const bool any = id.Len() > 0 || digest.Len() > 0;
    ZQXSystem::WipeText(digest);
    return any;
}

// Whether the running application may overwrite the saved log-in: one of
// its own, or none.
bool MayWriteSaved(ZQXEngine* engine, const char* call) {
    // Owner rights are asked only when something is saved, so an empty jar is open to any
    // application and causes no refusal. A missing jar also answers true; SaveLogIn and
    // SetSecurityCookie then fail by themselves.
    ZQXDomain* domain = SecurityDomain(engine);
    return !domain || !SavedLogIn(domain) || ZQXAppRights::MayUseLogIn(engine, SavedOwner(domain), call);
}

// Saves user id and digest, with the 30-day expiry, as the caller's;
// whether all of it was kept. All or nothing: when the jar refuses one
// value, the saved log-in stays as it was (a refused user's password must
// not land under the user saved before).
bool SaveLogIn(ZQXEngine* engine, const ZQXString& id, const ZQXString& digest) {
    ZQXDomain* domain = SecurityDomain(engine);
    if (!domain) return false;
    // All three cookies share one expiry, so id, digest and owner lapse together. 30 days are 30 *
    // 86400000 = 2592000000 ms, more than a signed 32-bit integer holds, hence the 64-bit
    // constant.
    const ZQXDate expiry(ZQXDate::NowTime() + kSavedLifeMs);
    const ZQXString names[] = {ZQXString(ZQX_T("UserId")), ZQXString(ZQX_T("Password")), ZQXString(ZQX_T("Owner"))};
    // The order must match names[] above. The owner is the public host of the running application,
    // empty for this machine's own pages, and it is what SavedOwner later hands to MayUseLogIn.
    const ZQXString values[] = {id, digest, ZQXAppRights::PublicHost(engine)};
    ZQXString before[3];
    // The old values are read before the first write; afterwards there would be nothing to put
    // back.
    for (int i = 0; i < 3; ++i)
        domain->GetCookie(names[i], before[i]);
    bool all = true;
    // Stops at the first refusal. If Password is refused, UserId has already changed and Owner has
    // not; the loop below writes all three old values back, which leaves the untouched one with
    // the value it had.
    for (int i = 0; i < 3 && all; ++i)
        all = domain->SetCookie(names[i], values[i], expiry, 1) == 0;
    if (!all)
        for (int i = 0; i < 3; ++i)
            domain->SetCookie(names[i], before[i], expiry, 1);
    // Index 1 is the earlier password digest, which should not linger in released memory.
    ZQXSystem::WipeText(before[1]);
    engine->SaveDomain(domain);
    return all;
}

} // namespace

// Defines the script objects on the global and returns the System object, or null when part of its
// setup failed. Both singletons carry the same ZQXSystem, which the bound functions get back from
// their "this" object.
JSObject* ZQXJSSystem::InitClass(JSContext* cx, JS::HandleObject global, ZQXSystem* system) {
    JS::RootedObject sys(cx, zqxJSDefineSingleton(cx, global, kSystemClass, system, kUserAndSettingsFS));
    if (sys) {
        const struct {
            const char* name;
            int value;
        } constants[] = {{"BuyItem", 0}, {"UseItem", 1}, {"DiscardItem", 3}, {"ChangePassword", 4}, {"ChangeUserInfo", 5}};
        for (const auto& c : constants)
            if (!JS_DefineProperty(cx, sys, c.name, c.value, JSPROP_READONLY | JSPROP_PERMANENT)) sys = nullptr;
        // The second function table goes onto the same object as the first, so scripts see a
        // single System with both sets of calls.
        if (sys && !JS_DefineFunctions(cx, sys, kUIAndPlatformFS)) sys = nullptr;
        // "Security" is a second global name for the same object, not a copy: what a script
        // changes through one name shows through the other.
        if (sys && !JS_DefineProperty(cx, global, "Security", sys, 0)) sys = nullptr;
    }
    // A failure is reported before AdSystem is defined, so no exception is pending during that
    // step. AdSystem is set up even when System failed, and its own outcome does not affect the
    // return value.
    if (!sys) zqxJSReportPending(cx);
    zqxJSDefineSingleton(cx, global, kAdSystemClass, system, kAdFS);
    return sys;
}

// Fills the log-in in memory from the jar. When the jar holds another application's log-in, it
// returns before anything is copied, so the log-in in memory stays as it was.
bool ZQXJSSystem::loadDefaultUser(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs&, ZQXSystem* sys) {
        ZQXEngine* engine = zqxJSEngine(cx);
        if (!engine) return;
        if (ZQXDomain* domain = SecurityDomain(engine)) {
            const ZQXString owner = SavedOwner(domain);
            if (SavedLogIn(domain) && !ZQXAppRights::MayUseLogIn(engine, owner, "System.loadDefaultUser")) return;
            domain->GetCookie(ZQXString(ZQX_T("UserId")), sys->GetUserId());
            domain->GetCookie(ZQXString(ZQX_T("Password")), sys->GetPassword());
            // The owner travels with id and digest. Without this line the loaded log-in would be
            // judged by whoever owned the previous one.
            sys->GetLoginOwner() = owner;
        }
    });
}

bool ZQXJSSystem::setDefaultUser(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        ZQXEngine* engine = zqxJSEngine(cx);
        if (!engine || args.length() < 1) return;
        const ZQXString id = zqxJSArgText(cx, args, 0);
        // Ownership is settled before the id is written, and the id in memory changes even if the
        // jar may not be overwritten.
        ZQXAppRights::TakeLogIn(engine, sys);
        sys->GetUserId() = id;
        // An empty digest is saved along with the new id, so that the earlier user's password does
        // not stay in the jar beside it.
        if (MayWriteSaved(engine, "System.setDefaultUser")) SaveLogIn(engine, id, ZQXString());
    });
}

bool ZQXJSSystem::getUserId(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        // A refused read answers with an empty text, the same as when no user is set, so scripts
        // need not handle a special value.
        const bool may = ZQXAppRights::MayReadLogIn(zqxJSEngine(cx), sys, "System.getUserId");
        zqxJSPutText(cx, args, may ? sys->GetUserId() : ZQXString());
    });
}

bool ZQXJSSystem::hasPassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // False also without a service: the one answer this function always gives.
    auto sys = zqxJSNativeOf<ZQXSystem>(args.thisv());
    // The rights check comes last: with no service or no password the answer is false already, and
    // no refusal is raised for a log-in that does not exist.
    args.rval().setBoolean(sys && sys->GetPassword().Len() > 0 &&
                           ZQXAppRights::MayReadLogIn(zqxJSEngine(cx), sys, "System.hasPassword"));
    return true;
}

bool ZQXJSSystem::genLoginString(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        // A null or missing argument, like a refusal, ends the call without a text being put in
        // the return value.
        if (zqxJSArgValue(args, 0).isNullOrUndefined()) return;
        if (!ZQXAppRights::MayReadLogIn(zqxJSEngine(cx), sys, "System.genLoginString")) return;
        zqxJSPutText(cx, args, sys->GenLoginString(zqxJSArgText(cx, args, 0)));
    });
}

bool ZQXJSSystem::clearPassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    // Empties the saved digest and lets it expire at once. The UserId and Owner cookies and the
    // password in memory stay, so a saved id still counts as a log-in with an owner.
    if (engine && MayWriteSaved(engine, "System.clearPassword"))
        SetSecurityCookie(engine, ZQX_T("Password"), ZQXString(), ZQXDate::NowTime());
    return true;
}

// True once the log-in is saved; false when it was refused (each refusal
// has its line) or could not be kept.
bool ZQXJSSystem::savePassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        // Set first so that each early return below answers false.
        args.rval().setBoolean(false);
        ZQXEngine* engine = zqxJSEngine(cx);
        // Two separate rights are needed: to read the log-in in memory, which may belong to
        // another application, and to replace the one in the jar.
        if (!engine || !ZQXAppRights::MayReadLogIn(engine, sys, "System.savePassword") ||
            !MayWriteSaved(engine, "System.savePassword"))
            return;
        if (SaveLogIn(engine, sys->GetUserId(), sys->GetPassword()))
            args.rval().setBoolean(true);
        else
            ZQX_DPF(1, "System.savePassword: the log-in was not saved: the cookie jar of the saved log-in refused it%s",
                    ZQXScriptPlace::Suffix("").c_str());
    });
}

bool ZQXJSSystem::getPassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        const bool may = ZQXAppRights::MayReadLogIn(zqxJSEngine(cx), sys, "System.getPassword");
        zqxJSPutText(cx, args, may ? sys->GetPassword() : ZQXString());
    });
}

// Stores the argument as the digest, unchanged. setPasswordS is the counterpart for a plain
// password, which it leaves to SetLoginInfo.
bool ZQXJSSystem::setPassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        ZQXString digest;
        // An argument that is no string leaves the log-in and its owner untouched, because
        // TakeLogIn has not run yet.
        if (!zqxJSArgStringIf(cx, args, 0, digest)) return;
        ZQXAppRights::TakeLogIn(zqxJSEngine(cx), sys);
        // The old digest is wiped in place before the assignment, which could otherwise release
        // its buffer with the text still in it.
        ZQXSystem::WipeText(sys->GetPassword());
        sys->GetPassword() = digest;
        ZQXSystem::WipeText(digest);
    });
}

bool ZQXJSSystem::setPasswordS(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSWith<ZQXSystem>(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args, ZQXSystem* sys) {
        ZQXString plain;
        if (!zqxJSArgStringIf(cx, args, 0, plain)) return;
        ZQXAppRights::TakeLogIn(zqxJSEngine(cx), sys);
        // GetUserId gives access to the service's own text. A copy is passed on, so the argument
        // cannot change while SetLoginInfo updates the service.
        const ZQXString id = sys->GetUserId();
        sys->SetLoginInfo(id, plain);
        ZQXSystem::WipeText(plain);
    });
}
