/*
 * Gives scripts the settings side of System: engine properties, proxy and access point, cookies,
 * caches and HTTP batch masks. Each call turns its script arguments into native values and passes
 * them to the engine, its file loader or the shared ZQXRunTime. When the target or a required
 * argument is missing, the call does nothing and still returns true, so the script carries on
 * without an exception. What a page may see or clear depends on ZQXAppRights, in getProperty and
 * clearCookies.
 */
#include "ZQXAppRights.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSSystem.h"
#include "ZQXRunTime.h"

namespace {

// Null without an engine as well as without a loader, so callers need a single test.
ZQXFileLoader* Loader(JSContext* cx) {
    ZQXEngine* engine = zqxJSEngine(cx);
    return engine ? engine->GetFileLoader() : nullptr;
}

} // namespace

// Returns 1 for a name holding a slash, backslash, "@", ":" or two dots in a row. Single dots
// pass: "v1.2" is accepted, "a..b" is not. The i + 1 < n test keeps the look-ahead inside the
// name, and an empty name gives 0.
int ZQXJSSystem::IsUnsafeCacheName(const unsigned short* name, int n) {
    for (int i = 0; i < n; ++i) {
        const unsigned short c = name[i];
        if (c == '/' || c == '\\' || c == '@' || c == ':') return 1;
        if (c == '.' && i + 1 < n && name[i + 1] == '.') return 1;
    }
    return 0;
}

bool ZQXJSSystem::getProperty(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // Null is the answer for a missing engine, argument or property, and for a property that is
    // not text.
    args.rval().setNull();
    ZQXEngine* engine = zqxJSEngine(cx);
    if (!engine || args.length() < 1) return true;
    const ZQXString name = zqxJSArgText(cx, args, 0);
    ZQXObject* value = engine->GetProperty(name);
    // The type test must come before the cast below, since GetProperty returns a general
    // ZQXObject.
    if (!value || !value->InstanceOf(ZQXString(ZQX_T("ZQXString")))) return true;
    const ZQXString& text = *static_cast<ZQXString*>(value);
    // "IMEI" is the one property not handed out as stored: DeviceId decides which text this
    // application gets.
    if (JSString* s = zqxJSNewString(cx, name == ZQX_T("IMEI") ? ZQXAppRights::DeviceId(engine, text) : text))
        args.rval().setString(s);
    return true;
}

bool ZQXJSSystem::setProxy(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (args.length() >= 1) ZQXRunTime::Static()->SetProxy(zqxJSArgText(cx, args, 0));
    return true;
}

bool ZQXJSSystem::setAccessPoint(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (args.length() < 1) return true;
    // The number itself travels as the pointer value, so it is widened to intptr_t before the
    // cast. It is not the address of anything.
    const intptr_t n = zqxJSArgIntOr(cx, args, 0, 0);
    ZQXRunTime::Static()->SetPointer(0, reinterpret_cast<void*>(n));
    return true;
}

bool ZQXJSSystem::clearCookies(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    if (!engine) return true;
    ZQXString host;
    const ZQXString own = ZQXAppRights::PublicHost(engine);
    // There are three cases: a named host clears that host's jar, no host or an empty one clears
    // the public application's own jar, and only an application without a public host reaches
    // ClearDomains.
    if (zqxJSArgStringIf(cx, args, 0, host) && host.Len() > 0) {
        // A host with no jar has nothing to clear: none is made for it. (A
        // public page's other hosts the rights table's door has stopped.)
        if (engine->FindDomain(host)) engine->ClearDomainCookies(host);
    } else if (own.Len() > 0) {
        // A public application's "every cookie" is its own host's.
        if (engine->FindDomain(own)) engine->ClearDomainCookies(own);
    } else
        engine->ClearDomains();
    return true;
}

bool ZQXJSSystem::clearCache(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    if (!engine) return true;
    // Without a string argument the engine receives an empty text.
    engine->ClearCache(zqxJSArgStringOr(cx, args, 0, ZQXString()));
    return true;
}

bool ZQXJSSystem::optimizeCache(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    if (!engine) return true;
    engine->OptimizeCache(zqxJSArgTruncIntOr(cx, args, 0, 3));
    return true;
}

bool ZQXJSSystem::setAppCache(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXFileLoader* loader = Loader(cx);
    if (!loader) return true;
    ZQXString name = zqxJSArgText(cx, args, 0);
    // The name is joined into every cache path: nothing that could lead to
    // another folder, nor so long that no cached file could be named. The
    // cache in use stays as it is.
    if (name.Len() > ZQXFileLoader::kLongestAppCache) {
        ZQX_DPF(6, "setAppCache refused: a name of %d characters (at most %d)", name.Len(),
                ZQXFileLoader::kLongestAppCache);
        // The refusal shows only in the debug output; the script gets no error. A name of exactly
        // kLongestAppCache characters is still accepted.
        return true;
    }
    // Runs after the length check, so only names of bounded length are scanned and printed.
    if (IsUnsafeCacheName(*name, name.Len())) {
        ZQX_DPF(6, "setAppCache refused: %S", name);
        return true;
    }
    loader->SetAppCache(name);
    return true;
}

bool ZQXJSSystem::closeAppCache(JSContext* cx, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    if (ZQXFileLoader* loader = Loader(cx)) loader->CloseAppCache();
    return true;
}

bool ZQXJSSystem::clearAppCache(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXFileLoader* loader = Loader(cx)) loader->ClearAppCache(zqxJSArgText(cx, args, 0));
    return true;
}

bool ZQXJSSystem::optimizeAppCache(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // Uses 3 when no usable number is given, as optimizeCache does.
    if (ZQXFileLoader* loader = Loader(cx)) loader->ShrinkAppCache(zqxJSArgTruncIntOr(cx, args, 0, 3));
    return true;
}

bool ZQXJSSystem::setHTTPBatch(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXFileLoader* loader = Loader(cx);
    if (!loader || args.length() < 1) return true;
    ZQXString mask = zqxJSArgText(cx, args, 0);
    ZQXString value = zqxJSArgText(cx, args, 1);
    // An empty value means removal: ("a", "") takes mask "a" out, while ("a", "b") adds it with
    // the value "b".
    if (value.Len() == 0)
        loader->RemoveBatchMask(mask);
    else
        loader->AppendBatchMask(mask, value);
    return true;
}
