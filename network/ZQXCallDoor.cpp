#include "ZQXCallDoor.h"

#include <js/Array.h>

#include <vector>

#include "ZQXAppContext.h"
#include "ZQXCallRights.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXGuestPartition.h"
#include "ZQXHttpHub.h"
#include "ZQXHttpHubStub.h"
#include "ZQXJSConvert.h"
#include "ZQXPageReach.h"
#include "ZQXScriptPlace.h"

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
// or "value" as MetaPost reads it); a list's texts.
bool Collect(JSContext* cx, char kind, JS::HandleValue v, std::vector<ZQXString>& names) {
    if (kind == 'p' || kind == 'u') {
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
    bool isArray = false;
    uint32_t n = 0;
    if (!JS::IsArrayObject(cx, obj, &isArray)) return false;
    if (!isArray) return true;
    if (!JS::GetArrayLength(cx, obj, &n)) return false;
    for (uint32_t i = 0; i < n && i < kListNames; ++i) {
        JS::RootedValue item(cx);
        if (!JS_GetElement(cx, obj, i, &item)) return false;
        if (item.isString()) names.push_back(zqxJSText(cx, item));
    }
    return true;
}

void Refuse(ZQXEngine* engine, const char* call, const ZQXString& name, const char* why) {
    ZQXPageTicket ticket;
    if (ZQXHttpHub* hub = engine->GetHttpHub()) hub->IssuePageTicket(ticket);
    ZQX_DPF(1, "%s refused: %S from page %s%s: %s", call, ZQXHttpUtils::LogSafeURL(name).Left(256),
            ticket.Page().c_str(), ZQXScriptPlace::Suffix("").c_str(), why);
}

} // namespace

bool ZQXCallDoor::Pass(JSContext* cx, const char* call, const JS::CallArgs& args) {
    ZQXEngine* engine = zqxJSEngine(cx);
    const ZQXAppContext* guest = ZQXGuestPartition::Guest(engine);
    const char* kinds = guest ? ZQXCallRights::Arguments(call) : nullptr;
    if (!kinds) return true;
    std::vector<ZQXString> names;
    std::vector<char> of;
    unsigned arg = 0;
    for (const char* k = kinds; *k; ++k) {
        bool ok = true;
        if (*k == '@') {
            ok = Collect(cx, 'f', args.thisv(), names);
        } else {
            if (*k != '-') ok = Collect(cx, *k, zqxJSArgValue(args, arg), names);
            ++arg;
        }
        if (!ok) {
            zqxJSReportPending(cx);
            return false;
        }
        of.resize(names.size(), *k);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // A URL argument names a file only by a local scheme: any other is
        // the network's, and its rules are the request's own.
        if (of[i] == 'u' && !LocalScheme(names[i])) continue;
        const char* why = nullptr;
        if (ZQXGuestPartition::Resolve(*guest, names[i], &why).Len() > 0) continue;
        Refuse(engine, call, names[i], why);
        return false;
    }
    return true;
}
