#include <js/GCAPI.h>
#include <js/PropertyAndElement.h>

#include "ZQXApp.h"
#include "ZQXAppContext.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXFont.h"
#include "ZQXHttpHub.h"
#include "ZQXGenUIEnv.h"
#include "ZQXGenUIEnvNatives.h"
#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSUIDiv.h"
#include "ZQXJSUIInput.h"
#include "ZQXJSUIPage.h"
#include "ZQXJSUISprite.h"
#include "ZQXJSUISpriteDIV.h"
#include "ZQXJSUIText.h"
#include "ZQXJSUITileMap.h"
#include "ZQXJSWatchdog.h"
#include "ZQXPageReach.h"
#include "ZQXResLib.h"
#include "ZQXScriptPlace.h"
#include "ZQXSystem.h"
#include "ZQXUI3DHook.h"
#include "ZQXUIAni.h"
#include "ZQXUIPage.h"
#include "ZQXUIValue.h"
#include "ZQXJSEnding.h"

namespace {

const unsigned kGlobalAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

bool SwitchAppNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenUIEnv* env = ZQXGenUIEnv::Of(cx);
    if (!env || zqxJSArgURLTooLong(cx, args, 0, "switchApp")) return true;
    const ZQXString url = zqxUIText(cx, zqxJSArgValue(args, 0));
    env->SwitchApp(url, zqxJSArgInt(cx, args, 1), zqxJSArgInt(cx, args, 2));
    return true;
}

bool AppBackNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    if (ZQXGenUIEnv* env = ZQXGenUIEnv::Of(cx)) env->AppBack();
    return true;
}

bool AppExitNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    if (ZQXGenUIEnv* env = ZQXGenUIEnv::Of(cx)) env->AppExit();
    return true;
}

bool CreateItemByTypeNative(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXGenUIEnv* env = ZQXGenUIEnv::Of(cx);
    if (!env) return true;
    ZQXUIItem* item = env->CreateItemByType(zqxUIText(cx, zqxJSArgValue(args, 0)).ToLowerCase());
    if (!item) {
        args.rval().setNull();
        return true;
    }
    // The release list takes over the creation reference: the item lives
    // past the next Update only when something else holds it by then.
    env->AddReleaseItem(item);
    item->Release();
    JSObject* obj = item->GetJSObject(1);
    if (obj)
        args.rval().setObject(*obj);
    else
        args.rval().setNull();
    return true;
}

const JSFunctionSpec kGlobalFunctions[] = {
    JS_FN("switchApp", SwitchAppNative, 1, kGlobalAttrs),
    ZQXJS_FN_ATTRS("appBack", AppBackNative, kGlobalAttrs),
    ZQXJS_FN_ATTRS("appExit", AppExitNative, kGlobalAttrs),
    JS_FN("addEventHandler", zqxAddEventHandlerNative, 3, kGlobalAttrs),
    JS_FN("removeEventHandler", zqxRemoveEventHandlerNative, 3, kGlobalAttrs),
    JS_FN("createItemByType", CreateItemByTypeNative, 1, kGlobalAttrs),
    JS_FS_END,
};

} // namespace

int ZQXGenUIEnv::DefineGlobals(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject screen(cx, JS_NewPlainObject(cx));
    if (!screen || !JS_DefineProperty(cx, screen, "w", iScreenSize.w, kGlobalAttrs) ||
        !JS_DefineProperty(cx, screen, "h", iScreenSize.h, kGlobalAttrs) ||
        !JS_DefineProperty(cx, global, "Screen", screen, kGlobalAttrs)) {
        zqxJSReportPending(cx);
        return -1;
    }
    iTimeouts.InitTimeouts(cx, global);
    JS::RootedValue engineObj(cx);
    if (!JS_GetProperty(cx, global, "zqxEngine", &engineObj)) zqxJSReportPending(cx);
    if (engineObj.isObject()) iTimeouts.InitTimeouts(cx, &engineObj.toObject());
    if (!JS_DefineFunctions(cx, global, kGlobalFunctions)) {
        zqxJSReportPending(cx);
        return -1;
    }
    return 0;
}

// A log-in a public page put in memory is its own (the saved one it never
// reaches): the next application finds none of it, and the player's the
// guest's context held comes back.
void ZQXGenUIEnv::ForgetPublicLogIn() {
    ZQXSystem* sys = lpEngine->GetSystem();
    if (!sys) return;
    if (sys->GetLoginOwner().Len() > 0) {
        sys->GetUserId().Empty();
        ZQXSystem::WipeText(sys->GetPassword());
        sys->GetLoginOwner().Empty();
    }
    if (ZQXAppContext* context = lpEngine->GetAppContext()) context->GiveBackPlayersLogIn(*sys);
}

int ZQXGenUIEnv::LoadApp(const ZQXString& url, int loadArg1, int loadArg2, int orientation) {
    // Asked before the application goes: its root page still sets the rule.
    ZQXPageTicket ending;
    if (ZQXHttpHub* hub = lpEngine->GetHttpHub()) hub->IssuePageTicket(ending);
    FreeApp();
    // Between two applications: the next one's context is made from the
    // player's settings (the ended one's kept as the player's unless it
    // came from a public address).
    // The log-in first: the ending guest's context holds the player's.
    if (ending.Public()) ForgetPublicLogIn();
    lpEngine->TurnAppContext(ending.Public());
    if (ZQXApp* app = lpEngine->GetApp()) app->SetOrientationMode(orientation);
    lpEngine->InitJSEngine(0x400000);
    // The whole load (scripts, descriptions, callbacks) is one watched run;
    // each handler the descriptions' items call is a run of its own.
    ZQXJSRun run(GetJSCX(), ZQXJSRun::kApart);
    if (ZQXResLib* lib = lpEngine->GetResLib()) lib->LockRes(lib->AddRes(ZQXString("fake://fake"), nullptr));
    JSContext* cx = GetJSCX();
    if (cx) {
        JS::RootedObject global(cx, GetJSGlobalObj());
        ZQXJSUIDiv::InitClass(cx, global);
        ZQXJSUIPage::InitClass(cx, global);
        ZQXJSUISprite::InitClass(cx, global);
        ZQXJSUISpriteDIV::InitClass(cx, global);
        ZQXJSUIInput::InitClass(cx, global);
        ZQXJSUIText::InitClass(cx, global);
        ZQXJSUITileMap::InitClass(cx, global);
        if (lp3DHook) lp3DHook->InitClasses(cx, global);
        ZQXUIAni::InitClass(cx, global);
        ZQXJSAudioItem::InitClass(cx, global);
        ZQXUIAniStubItem::InitClass(cx, global);
        ZQXColideItemStub::InitClass(cx, global);
        ZQXDownloadItem::InitClass(cx, global);
        DefineGlobals(cx, global);
    }
    ZQXUIPage* root = ZQXUIPage::Create(this);
    SetRootPage(root);
    if (!iHistory.Num() || iHistory[iHistory.Num() - 1] != url) iHistory.AddItem(url);
    root->LoadPage(url, loadArg1, loadArg2, nullptr, 0);
    if (cx) JS_GC(cx);
    BuildQDList();
    CheckAndBuildQDList();
    TopCame(); // once loaded: a key that went down while it loaded went down on the last one
    return 0;
}

int ZQXGenUIEnv::SetRootPage(ZQXUIPage* page) {
    ZQXUIPage* old = lpRootPage;
    lpRootPage = page;
    if (old) old->Release();
    // With no page on top (the "ui" mode) keys go down on the root page's
    // contents: it is told apart from what it loads next like a top page.
    if (page && !page->iTopSerial) page->iTopSerial = ++iTopSerials;
    BuildQDList();
    JSContext* cx = GetJSCX();
    if (!cx || !page) return 0;
    JS::RootedObject global(cx, GetJSGlobalObj());
    JS::RootedObject body(cx, page->GetJSObject(1));
    if (!body || !JS_DefineProperty(cx, global, "UIBody", body, JSPROP_ENUMERATE | JSPROP_PERMANENT))
        zqxJSReportPending(cx);
    return 0;
}

void ZQXGenUIEnv::DrainReleaseItems() {
    while (iReleaseItems.Num()) {
        const int n = iReleaseItems.Num();
        for (int i = 0; i < n; ++i) {
            ZQXUIItem* item = iReleaseItems[i];
            item->ClearRelation();
            item->Release();
        }
        iReleaseItems.Remove(0, n);
    }
}

// An application's end, in one order: first what would call its script
// later (downloads, event handlers, timers, tweens, collisions), then its
// natives (pages, items, cookies' jars, scripts, the 3D environment: their
// "onFree" and other handlers run here), then its runtime. From the first
// step on, nothing a handler calls registers new work (ZQXJSEnding): it
// would outlive the runtime it calls back into.
int ZQXGenUIEnv::FreeApp() {
    JSContext* const ending = GetJSCX();
    ZQXJSEnding::Begin(ending);
    DropLoadingPages();
    iDownloads.Clear();
    ClearEventHandlers();
    iTimeouts.Clear();
    lpAni->ClearAni();
    lpAni->ClearColide();

    ReleaseQDList();
    LockUITree();
    ZQXUIPage* root = lpRootPage;
    ZQXUIPage* top = lpTopPage;
    ZQXUIDiv* block = lpKeyBlockDiv;
    lpRootPage = lpTopPage = nullptr;
    lpKeyBlockDiv = nullptr;
    if (top) top->Release();
    if (block) block->Release();
    if (root) root->Release();
    CheckAndBuildQDList();
    DrainReleaseItems();
    UnlockUITree();
    // The next application sees no half presses of this one: the keys
    // still down stay marked until they come up.
    for (int i = 0; i < iKeysHeldCount; ++i)
        iKeysHeld[i].reach = kKeyNowhere;
    lpEngine->SaveAllLiveDomain();
    lpEngine->ClearAllLiveDomain();
    if (ZQXResLib* lib = lpEngine->GetResLib()) lib->ClearScripts();
    LockUITree();
    CheckAndBuildQDList();
    DrainReleaseItems();
    UnlockUITree();
    Delete3DEnv();

    lpEngine->FreeJSEngine();
    ZQXJSEnding::End(ending); // also where the runtime outlives its application
    ReleaseFonts();
    return 0;
}

void ZQXGenUIEnv::ReleaseFonts() {
    for (ZQXFont*& f : lpFonts)
        if (f) {
            f->Release();
            f = nullptr;
        }
}

bool ZQXGenUIEnv::IsRootPage(JSObject* page) {
    return page && lpRootPage && lpRootPage->GetJSObject(0) == page;
}

int ZQXGenUIEnv::RefusePage(const ZQXString& url, const char* door) {
    ZQXFileLoader* loader = lpEngine->GetFileLoader();
    const char* why = loader ? loader->PageRefusal(url) : nullptr;
    if (!why) return 0;
    zqxJSReportLine(GetJSCX(), ZQXJSLine::kRefusal,
                    ZQXString(door) + ZQXString(" refused: ") + zqxJSShownText(url) + ZQXString(": ") +
                        ZQXString(why));
    return 1;
}

// "switchApp in res://a.zml line 4": the call and the script line that made it.
std::string ZQXGenUIEnv::Asker(const char* call) {
    const std::string where = ZQXScriptPlace::Where();
    return where.empty() ? std::string(call) : std::string(call) + " in " + where;
}

int ZQXGenUIEnv::SwitchApp(const ZQXString& url, int loadArg, int orientation) {
    if (ZQXJSEnding::Refused("switchApp", url) || RefusePage(url, "switchApp")) return -1;
    sPendingURL = url;
    iPendingArg = loadArg;
    iPendingOrientation = orientation;
    sPendingAsker = Asker("switchApp");
    return 0;
}

int ZQXGenUIEnv::AppBack() {
    if (ZQXJSEnding::Refused("appBack")) return -1;
    ZQXApp* app = lpEngine->GetApp();
    // Asked before the history changes: a refused step back leaves it whole.
    const int n = iHistory.Num();
    if (n >= 2 && RefusePage(iHistory[n - 2], "appBack")) return -1;
    ZQXString url;
    if (iHistory.PopLast(url) != 0 || iHistory.PopLast(url) != 0) {
        if (app) app->Exit();
        return 0;
    }
    sPendingURL = url;
    sPendingAsker = Asker("appBack");
    return 0;
}

int ZQXGenUIEnv::LoadPendingApp() {
    if (!sPendingURL.Len()) return 0;
    const ZQXString url = sPendingURL;
    sAppAsker = sPendingAsker;
    sPendingAsker.clear();
    LoadApp(url, 0, iPendingArg, iPendingOrientation);
    sPendingURL.Empty();
    iPendingArg = iPendingOrientation = 0;
    return 1;
}
