#include "ZQXDownloadItem.h"

#include <js/Object.h>

#include <string>
#include <vector>

#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXFolderGuard.h"
#include "ZQXGenUIEnv.h"
#include "ZQXGuestPartition.h"
#include "ZQXHttpHubStub.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXNestingRuns.h"
#include "ZQXPageMem.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIValue.h"
#include "ZQXWritableFolders.h"

const JSClass ZQXDownloadItem::kClass = ZQXJS_CLASS("DownloadItem");
const char* const ZQXDownloadItem::kUserServiceProperty = "UserServiceURL";

// ---- The system ----

ZQXDownloadItem* ZQXGenDownloadSystem::NewDownload(ZQXStrings& urls, ZQXStrings& paths, long callback,
                                                   JSObject* thisObj) {
    ZQXDownloadItem* item = new ZQXDownloadItem(this, lpEnv);
    iItems.AddItem(item);
    if (item->Start(urls, paths, callback, thisObj)) return nullptr;
    return item;
}

void ZQXGenDownloadSystem::Update() {
    // Items end, and callbacks start new ones, during the walk.
    std::vector<ZQXRef<ZQXDownloadItem>> stepping;
    for (int i = 0; i < iItems.Num(); ++i)
        if (iItems[i]->Stepping()) stepping.push_back(zqxProtect(iItems[i]));
    for (const ZQXRef<ZQXDownloadItem>& item : stepping)
        if (!item->iEnded) item->Step();
}

void ZQXGenDownloadSystem::Remove(ZQXDownloadItem* item) {
    for (int i = 0; i < iItems.Num(); ++i)
        if (iItems[i] == item) {
            iItems.Remove(i, 1);
            return;
        }
}

void ZQXGenDownloadSystem::Clear() {
    while (iItems.Num()) {
        ZQXDownloadItem* item = iItems[0];
        iItems.Remove(0, 1);
        item->lpSystem = nullptr;
        item->Cancel();
    }
}

// ---- Where files may go ----

namespace {

struct URLParts {
    ZQXString scheme, host, path;
    int port = 0;
};

// scheme://host[:port]/path, without user information (an "@" in the
// authority makes the URL unusable here, as does a bad port).
bool ParseURL(const ZQXString& url, URLParts& out) {
    const int sep = url.IndexOf(ZQX_T("://"));
    if (sep <= 0) return false;
    out.scheme = url.Left(sep).ToLowerCase();
    const ZQXString rest = url.Mid(sep + 3, 0x40000000);
    const unsigned short* u = *rest;
    const int n = rest.Len();
    int end = 0;
    while (end < n && u[end] != '/' && u[end] != '?' && u[end] != '#')
        ++end;
    const ZQXString authority = rest.Left(end);
    out.path = end < n && u[end] == '/' ? rest.Mid(end, 0x40000000) : ZQXString("/");
    if (authority.IndexOf(ZQX_T("@")) >= 0 || authority.IndexOf(ZQX_T("[")) >= 0) return false;
    const int colon = authority.IndexOf(ZQX_T(":"));
    out.port = out.scheme == ZQXString("https") ? 443 : 80;
    if (colon >= 0) {
        const ZQXString digits = authority.Mid(colon + 1, 0x40000000);
        if (!digits.Len() || digits.Len() > 5) return false;
        for (int i = 0; i < digits.Len(); ++i)
            if ((*digits)[i] < '0' || (*digits)[i] > '9') return false;
        out.port = ZQXTextKit::Atoi(*digits);
        out.host = authority.Left(colon).ToLowerCase();
    } else {
        out.host = authority.ToLowerCase();
    }
    return out.host.Len() > 0;
}

bool HasParentSegment(const ZQXString& path) {
    const unsigned short* u = *path;
    const int n = path.Len();
    int start = 0;
    for (int i = 0; i <= n; ++i)
        if (i == n || u[i] == '/' || u[i] == '\\') {
            if (i - start == 2 && u[start] == '.' && u[start + 1] == '.') return true;
            start = i + 1;
        }
    return false;
}

} // namespace

int ZQXDownloadItem::IsUserService(const ZQXString& url) const {
    ZQXObject* value = lpEnv->GetEngine()->GetProperty(ZQXString(kUserServiceProperty));
    if (!value) return 0;
    URLParts base, target;
    if (!ParseURL(value->ToString(), base) || !ParseURL(url, target)) return 0;
    ZQXString basePath = base.path;
    if (!basePath.EndWith(ZQX_T("/"))) basePath += ZQX_T("/");
    return target.scheme == base.scheme && target.host == base.host && target.port == base.port &&
           target.path.StartWith(basePath);
}

ZQXString ZQXDownloadItem::MapTarget(ZQXEngine* engine, const ZQXString& path) {
    if (!engine || !path.Len() || HasParentSegment(path)) return ZQXString();
    // A guest's targets are files of its own partition, whatever it names.
    if (const ZQXAppContext* guest = ZQXGuestPartition::Guest(engine))
        return ZQXGuestPartition::Resolve(*guest, path, nullptr);
    if (path.StartWith(ZQX_T("res://"))) return engine->GetResPath() * path.Mid(6, 0x40000000);
    if (path.StartWith(ZQX_T("/"))) return path;
    if (path.IndexOf(ZQX_T("://")) >= 0) return ZQXString();
    return engine->GetSavePath() * path;
}

// Confined after mapping, with the links standing on the way resolved.
ZQXString ZQXDownloadItem::SaveTarget(const ZQXString& path) const {
    ZQXEngine* engine = lpEnv->GetEngine();
    const ZQXString mapped = MapTarget(engine, path);
    if (!mapped.Len()) return ZQXString();
    ZQXFolderGuard guard;
    zqxWritableFolders(engine, guard);
    if (guard.CheckResolved(mapped) != 0) return ZQXString();
    return ZQXFolderGuard::Lexical(mapped);
}

// ---- The batch ----

int ZQXDownloadItem::Start(ZQXStrings& urls, ZQXStrings& paths, long callback, JSObject* thisObj) {
    JSContext* cx = lpEnv->GetJSCX();
    const int n = urls.Num();
    if (n == 0 || !cx) return 0;
    // A slot and a name a file: the page's list sizes them (up to the
    // longest list a call reads), so they are had as a page's blocks are
    // (ZQXPageMem), and a batch they do not fit is not started.
    lpStubs = static_cast<ZQXFileLoaderStub**>(ZQXPageMem::Realloc(nullptr, int64_t(sizeof(void*)) * n));
    iURLs.iArrayMax = n;
    if (!lpStubs || !iURLs.TryRealloc(sizeof(ZQXString))) {
        iURLs.iArrayMax = 0;
        const std::string place = ZQXScriptPlace::Suffix("");
        if (ZQXNesting::FirstOfRun("download memory", place))
            ZQX_DPF(ZQXMemBudget::kLogChannel,
                    "download: %d files are not fetched for want of memory: a block of %lld KiB does not fit the "
                    "memory limit of %lld MiB%s",
                    n, static_cast<long long>((ZQXMemBudget::LastRefusedHere() + 1023) >> 10),
                    static_cast<long long>(ZQXMemBudget::Limit() >> 20), place.c_str());
        End();
        return 1;
    }
    iCount = n;
    iDone = 0;
    JS::RootedValue cbk(cx, JS::Value::fromRawBits(static_cast<uint64_t>(callback)));
    JS::RootedObject self(cx, thisObj);
    JS::RootedObject obj(cx, zqxJSNewObject(cx, kClass, this));
    if (obj) {
        iJSObject.Set(cx, obj);
        JS::RootedValue selfValue(cx, self ? JS::ObjectValue(*self) : JS::NullValue());
        if (!JS_SetProperty(cx, obj, "__CBKThis", selfValue) || !JS_SetProperty(cx, obj, "__CBK", cbk))
            zqxJSReportPending(cx);
    }
    bUsePaths = paths.Num() == n;
    for (int i = 0; i < n; ++i) {
        lpStubs[i] = nullptr;
        iURLs.AddItem(urls[i]);
        if (bUsePaths) iPaths.AddItem(paths[i]);
    }
    // What the later steps log is told once for this call, at its place.
    iCall = ZQXNesting::ReadNumber();
    sPlace = ZQXScriptPlace::Where();
    ZQXRef<ZQXDownloadItem> hold = zqxProtect(this); // a callback may end the item
    Step();
    return iEnded ? 1 : 0;
}

void ZQXDownloadItem::Step() {
    ZQXRef<ZQXDownloadItem> hold = zqxProtect(this); // a callback below may end the item
    ZQXNesting::ResumedRead read(iCall);
    ZQXScriptPlace::PlaceScope place(sPlace);
    int budget = kNamesPerStep;
    // First every name is looked at in order (a cache look each), and those
    // answered at once are answered; then the rest go to the loader in
    // order: the answers come in the order they always did.
    for (; iNext < iCount && budget > 0 && !iEnded; ++iNext, --budget) {
        const ZQXString url = iURLs[iNext]; // a callback below may end the item and its names
        int code = -1; // reported now with this code when set
        ZQXString target;
        if (!ZQXFileLoader::ServesScheme(url)) {
            // Told in one line for the call: a page may give thousands.
            if (!iRefused++) sFirstRefused = url;
            code = 1;
        } else if (!bUsePaths) {
            ZQXFileLoader* loader = lpEnv->GetEngine()->GetFileLoader();
            if (loader && loader->IsInCache(url, 0)) code = 0;
        } else if (IsUserService(url)) {
            target = SaveTarget(iPaths[iNext]);
            if (!target.Len()) {
                ZQX_DPF(5,
                        "Download target refused: %s (outside the save, cache and temp folders, or through a "
                        "link)",
                        iPaths[iNext]);
                code = 1;
            }
        }
        if (code < 0) {
            iToLoad.push_back(iNext);
            iTargets.AddItem(target);
        } else {
            Answer(code, url);
        }
    }
    // The names of no scheme the loader serves are told once all are
    // looked at, or the batch ended.
    if (iRefused && (iNext >= iCount || iEnded) && ZQXNesting::FirstLine("download scheme")) {
        ZQX_DPF(
            1,
            "download: %d names of no scheme the loader serves refused (file://, res://, dod://, http://, "
            "uwp://), the first %S%s",
            iRefused, ZQXHttpUtils::HideSessionValues(sFirstRefused, 128, ";&#/", true),
            ZQXScriptPlace::Suffix("").c_str());
        iRefused = 0;
    }
    if (iNext < iCount || iEnded) return;
    for (; iLoadAt < iToLoad.size() && budget > 0 && !iEnded; ++iLoadAt, --budget) {
        const int i = iToLoad[iLoadAt];
        const ZQXString url = iURLs[i];
        const ZQXString target = iTargets[int(iLoadAt)];
        ZQXFileLoader* loader = lpEnv->GetEngine()->GetFileLoader();
        if (loader)
            lpStubs[i] = target.Len() ? loader->SaveFile(url, target, 0, 300, this)
                                      : loader->LoadFile(url, 0, 0, 300, this);
        // A request the loader did not take would never report.
        if (!lpStubs[i]) Answer(1, url);
    }
}

void ZQXDownloadItem::Answer(int code, const ZQXString& url) {
    ++iDone;
    Notify(code, url);
    if (!iEnded && iDone >= iCount) End();
}

int ZQXDownloadItem::Notify(int code, const ZQXString& url) {
    JSContext* cx = lpEnv->GetJSCX();
    JS::RootedObject obj(cx, iJSObject.Get());
    if (!cx || !obj) return -1;
    JS::RootedValue cbk(cx), self(cx), rval(cx);
    if (!JS_GetProperty(cx, obj, "__CBK", &cbk) || !JS_GetProperty(cx, obj, "__CBKThis", &self)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (!cbk.isObject() || !JS_ObjectIsFunction(&cbk.toObject())) return 0;
    JS::RootedObject thisObj(cx, self.isObject() ? &self.toObject() : JS::CurrentGlobalOrNull(cx));
    JS::RootedValueArray<2> argv(cx);
    argv[0].setInt32(code);
    JSString* s = zqxJSNewString(cx, url);
    if (s)
        argv[1].setString(s);
    else
        argv[1].setNull();
    return zqxJSCall(cx, thisObj, cbk, argv, &rval);
}

int ZQXDownloadItem::Report(ZQXFileLoaderStub* stub, int code) {
    if (!lpStubs || iCount <= 0 || iEnded) return 0;
    int i = 0;
    while (i < iCount && lpStubs[i] != stub)
        ++i;
    if (i >= iCount) return 0;
    lpStubs[i] = nullptr;
    ++iDone;
    ZQXRef<ZQXDownloadItem> hold = zqxProtect(this); // the callback may cancel the batch
    Notify(code, iURLs[i]);
    if (!iEnded && iDone >= iCount) End();
    return 0;
}

int ZQXDownloadItem::OnFileLoad(ZQXFileLoaderStub* stub, ZQXStream*) {
    return Report(stub, 0);
}

int ZQXDownloadItem::OnFileError(ZQXFileLoaderStub* stub) {
    return Report(stub, 1);
}

void ZQXDownloadItem::Cancel() {
    if (iEnded) return;
    for (int i = 0; lpStubs && i < iCount; ++i)
        if (lpStubs[i]) {
            ZQXFileLoaderStub* stub = lpStubs[i];
            lpStubs[i] = nullptr;
            stub->Cancel();
        }
    End();
}

void ZQXDownloadItem::End() {
    if (iEnded) return;
    iEnded = 1;
    iJSObject.Reset();
    ZQXMem::Free(lpStubs);
    lpStubs = nullptr;
    if (lpSystem) {
        lpSystem->Remove(this);
        lpSystem = nullptr;
    }
    Release();
}

ZQXString ZQXDownloadItem::GetRate() const {
    if (iCount <= 0) return ZQXString("0%");
    const std::string s = std::to_string(iDone * 100 / iCount) + "%";
    return ZQXString(s.c_str());
}

// ---- "DownloadItem" ----

// No hold: "cancel" unhooks every request before ending the batch, so no
// callback runs inside it, and ending is its last use of the item.
ZQXJS_TRAITS(ZQXDownloadItem, ZQXJSSlotTraits<ZQXDownloadItem, ZQXDownloadItem::kClass, ZQXRef<ZQXDownloadItem>>);

namespace {

ZQXJS_METHOD(ZQXDownloadItem, cancel) { self->Cancel(); }

ZQXJS_METHOD(ZQXDownloadItem, getRate) {
    if (JSString* s = zqxJSNewString(cx, self->GetRate())) args.rval().setString(s);
}

const JSFunctionSpec kDownloadFS[] = {
    ZQXJS_FN("cancel", cancel),
    ZQXJS_FN("getRate", getRate),
    JS_FS_END,
};

} // namespace

ZQXJS_DEFINE_INIT_CLASS(ZQXDownloadItem, kClass, kDownloadFS)
ZQXJS_BOUND_CLASS(ZQXDownloadItem, ZQXDownloadItem::kClass);
