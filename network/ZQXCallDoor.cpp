#include "ZQXCallDoor.h"

#include <cstring>
#include <vector>

#include "ZQXAppContext.h"
#include "ZQXAppRights.h"
#include "ZQXCallRights.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGuestPartition.h"
#include "ZQXHttpHub.h"
#include "ZQXHttpHubStub.h"
#include "ZQXJSConvert.h"
#include "ZQXPageReach.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIEnv.h"

namespace {

// A list's names past this are left to the native, which resolves each in
// the partition anyway: the door's walk stays bounded.
constexpr uint32_t kListNames = 4096;

// Whether text starts with a scheme of this machine's files.
bool LocalScheme(const ZQXString& text) {
    const ZQXString scheme = text.Left(7).ToLowerCase();
    for (const unsigned short* s : {ZQX_T("file://"), ZQX_T("dod://"), ZQX_T("res://"), ZQX_T("uwp://")})
        if (scheme.StartWith(s)) return true;
    return false;
}

// The names a value gives as kind: a text; a file object's path ("filePath",
// or "value" as MetaPost reads it); a list's texts (a list of URLs may be
// one text).
bool Collect(JSContext* cx, char kind, JS::HandleValue v, std::vector<ZQXString>& names) {
    if (kind == 'p' || kind == 'u' || (kind == 'U' && v.isString())) {
        if (v.isString()) names.push_back(zqxJSText(cx, v));
        return true;
    }
    if (!v.isObject()) return true;
    JS::RootedObject obj(cx, &v.toObject());
    if (kind == 'f') {
        for (const char* key : {"filePath", "value"}) {
            JS::RootedValue path(cx);
            if (!JS_GetProperty(cx, obj, key, &path)) return false;
            if (path.isString()) names.push_back(zqxJSText(cx, path));
        }
        return true;
    }
    return zqxJSEachElement(cx, obj, {"names", kListNames}, [&](uint32_t, JS::HandleValue item) {
        if (item.isString()) names.push_back(zqxJSText(cx, item));
        return true;
    });
}

void Refuse(ZQXEngine* engine, const char* call, const ZQXString& name, const char* why) {
    ZQXPageTicket ticket;
    if (ZQXHttpHub* hub = engine->GetHttpHub()) hub->IssuePageTicket(ticket);
    ZQX_DPF(1, "%s refused: %S from page %s%s: %s", call, ZQXHttpUtils::LogSafeURL(name).Left(256),
            ticket.Page().c_str(), ZQXScriptPlace::Suffix("").c_str(), why);
}

// The form of kinds these arguments give (ZQXCallRights::Arguments): its
// letters, up to its '|' or its end; null when none is.
const char* Form(const char* kinds, const JS::CallArgs& args, size_t& letters) {
    for (const char* form = kinds; form;) {
        const char* bar = std::strchr(form, '|');
        letters = bar ? static_cast<size_t>(bar - form) : std::strlen(form);
        unsigned given = 0;
        bool fits = true;
        for (size_t i = 0; i < letters; ++i) {
            if (form[i] == '@') continue;
            if (form[i] == 's' && !zqxJSArgValue(args, given).isString()) fits = false;
            ++given;
        }
        // The last form is the call's when none before fits: a missing
        // argument names nothing.
        if (fits && (args.length() >= given || !bar)) return form;
        form = bar ? bar + 1 : nullptr;
    }
    return nullptr;
}

// Item classes' calls are told by their method's name, as a page calls them
// on its items.
const char* Told(const char* call) {
    const char kPage[] = "ZQXUIPage.";
    return std::strncmp(call, kPage, sizeof kPage - 1) == 0 ? call + sizeof kPage - 1 : call;
}

} // namespace

bool ZQXCallDoor::Pass(JSContext* cx, const char* call, const JS::CallArgs& args) {
    const char* kinds = ZQXCallRights::Arguments(call);
    if (!kinds) return true;
    ZQXEngine* engine = zqxJSEngine(cx);
    size_t letters = 0;
    kinds = Form(kinds, args, letters);
    if (!kinds) return true;
    // A host is any public page's own only (ZQXAppRights::MayUseJar tells
    // the rest); the files and URLs are a guest's.
    unsigned hostArg = 0;
    for (size_t i = 0; i < letters; ++i) {
        if (kinds[i] == '@') continue;
        JS::HandleValue v = zqxJSArgValue(args, hostArg++);
        if (kinds[i] != 'h' || !v.isString()) continue;
        const ZQXString host = zqxJSText(cx, v);
        if (host.Len() > 0 && !ZQXAppRights::MayUseJar(engine, host, Told(call))) {
            args.rval().setNull();
            return false;
        }
    }
    // A page item's page runs in the application's scripts: a public one's
    // reads none of the installed game's. A root page's load starts an
    // application of its own, with that page's rights.
    unsigned pageArg = 0;
    for (size_t i = 0; i < letters; ++i) {
        if (kinds[i] == '@') continue;
        JS::HandleValue v = zqxJSArgValue(args, pageArg++);
        if (kinds[i] != 'i' || !v.isString()) continue;
        ZQXUIEnv* env = engine->GetUIEnv();
        if (args.thisv().isObject() && env && env->IsRootPage(&args.thisv().toObject())) continue;
        const ZQXString url = zqxJSText(cx, v).Replace(ZQXString("\\"), ZQXString("/"));
        if (!ZQXAppRights::MayLoadInstalled(engine, url, "page load")) {
            args.rval().setUndefined();
            return false;
        }
    }
    const ZQXAppContext* guest = ZQXGuestPartition::Guest(engine);
    if (!guest) return true;
    std::vector<ZQXString> names;
    std::vector<char> of;
    unsigned arg = 0;
    for (const char* k = kinds; k < kinds + letters; ++k) {
        bool ok = true;
        if (*k == '@') {
            ok = Collect(cx, 'f', args.thisv(), names);
        } else {
            if (*k == 'p' || *k == 'u' || *k == 'f' || *k == 'l' || *k == 'U')
                ok = Collect(cx, *k, zqxJSArgValue(args, arg), names);
            ++arg;
        }
        if (!ok) {
            zqxJSReportPending(cx);
            args.rval().setUndefined();
            return false;
        }
        of.resize(names.size(), *k);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // A URL argument names a file only by a local scheme: any other is
        // the network's, and its rules are the request's own.
        if ((of[i] == 'u' || of[i] == 'U') && !LocalScheme(names[i])) continue;
        const char* why = nullptr;
        if (ZQXGuestPartition::Resolve(*guest, names[i], &why).Len() > 0) continue;
        Refuse(engine, call, names[i], why);
        args.rval().setUndefined();
        return false;
    }
    return true;
}
