/*
 * Extends the general engine with purchases, a social network and ads, and translates queued
 * system events into UI calls. Script-related state follows the JS runtime: InitJSEngine installs
 * the bindings after the base has started, and FreeJSEngine drops the purchase callback before the
 * base shuts down. Update hands over purchases and runs the social network only while the engine
 * is running, then always runs the base update.
 */
#include "ZQXEngineiPhone.h"

#include <jsapi.h>

#include "GameGLView.h"
#include "ZQXAppiPhone.h"
#include "ZQXBundleInfo.h"
#include "ZQXMainThread.h"
#include "ZQXOSKit.h"
#include "ZQXServiceFactory.h"
#include "ZQXShellServiceFactory.h"
#include "ZQXShellText.h"
#include "ZQXSocialNet.h"
#include "ZQXUIEnv.h"

namespace {

// Read once by the constructor, so a maker set later affects only engines built after it.
ZQXEngineiPhone::ExtrasMaker gExtrasMaker = nullptr;

// The root view controller lives on the main thread: ad requests go there.
void OnController(void (*action)(GameGLView*, int), int arg) {
    // Looked up here to avoid a useless post, and again inside the task because the controller may
    // be gone by the time the main thread runs it.
    if (!GameGLView::GetGameViewControler()) return;
    ZQXMainThread::Static()->Post([action, arg] {
        if (GameGLView* controller = GameGLView::GetGameViewControler()) action(controller, arg);
    });
}

} // namespace

void ZQXEngineiPhone::SetExtrasMaker(ExtrasMaker maker) {
    gExtrasMaker = maker;
}

ZQXEngineiPhone::ZQXEngineiPhone(ZQXAppiPhone& app, ZQXServiceFactory* factory)
    : ZQXGenEngine(factory), lpApp(&app) {
    // A null factory selects the default services here, while the base class receives the null
    // pointer itself.
    ZQXServiceFactory& services = factory ? *factory : ZQXServiceFactory::Default();
    lpSocialNet = services.CreateSocialNet();
    if (gExtrasMaker) lpExtras = gExtrasMaker(this);
    sBundleID = ZQXBundleInfo::Identifier();
}

ZQXEngineiPhone::~ZQXEngineiPhone() {
    // The script roots are deleted in this body, while the base part of the engine still exists.
    ClearPurchaseCallback();
    delete lpExtras;
    delete lpSocialNet;
}

ZQXApp* ZQXEngineiPhone::GetApp() {
    return lpApp;
}

int ZQXEngineiPhone::InitJSEngine(int bytes) {
    // Comes first because the context and global object used below are fetched from the started
    // engine.
    ZQXGenEngine::InitJSEngine(bytes);
    ZQXOSKit::MkDir(GetSavePath() * ZQX_T("security"));
    JSContext* cx = GetJSCX();
    if (cx && GetJSGlobalObj()) {
        JS::RootedObject global(cx, GetJSGlobalObj());
        if (lpExtras) lpExtras->DefineGlobals(cx, global);
    }
    if (lpSocialNet && cx) lpSocialNet->InitJSClass(cx);
    return 0;
}

int ZQXEngineiPhone::FreeJSEngine() {
    // The callback belongs to the runtime that goes: calling it later would
    // reach into a destroyed runtime. Queued results wait for the next one.
    ClearPurchaseCallback();
    if (lpSocialNet) lpSocialNet->FreeJSClass();
    ZQXGenEngine::FreeJSEngine();
    if (lpExtras) lpExtras->DropBindings();
    return 0;
}

void ZQXEngineiPhone::SetPurchaseCallback(JSContext* cx, JS::HandleValue callback, JS::HandleObject thisObj) {
    // Old roots go first, so passing null or undefined simply unsets the callback. startPurchase
    // keeps PurchaseThis() in a local root before calling, so the old object can be stored again.
    ClearPurchaseCallback();
    if (!cx || callback.isNullOrUndefined()) return;
    jvPurchaseCallback = new JS::PersistentRooted<JS::Value>(cx, callback);
    lpPurchaseThis = new JS::PersistentRooted<JSObject*>(cx, thisObj);
}

JSObject* ZQXEngineiPhone::PurchaseThis() const {
    return lpPurchaseThis ? lpPurchaseThis->get() : nullptr;
}

void ZQXEngineiPhone::ClearPurchaseCallback() {
    delete jvPurchaseCallback;
    jvPurchaseCallback = nullptr;
    delete lpPurchaseThis;
    lpPurchaseThis = nullptr;
}

int ZQXEngineiPhone::Update() {
    if (IsRunning()) {
        JSContext* cx = GetJSCX();
        if (cx && jvPurchaseCallback && lpExtras) {
            // Local roots are needed because the script may call startPurchase or stopPurchase,
            // which delete the stored ones while DeliverPurchases is still using these.
            JS::RootedValue callback(cx, jvPurchaseCallback->get());
            JS::RootedObject thisObj(cx, lpPurchaseThis ? lpPurchaseThis->get() : nullptr);
            lpExtras->DeliverPurchases(cx, callback, thisObj);
        }
        if (lpSocialNet) lpSocialNet->Update();
    }
    return ZQXGenEngine::Update();
}

int ZQXEngineiPhone::AddOSEvent(uint32_t type, uint32_t p1, uint32_t p2) {
    if (type == ZQXOSEVENT_PENMOVE) {
        // Only the tail is compared: a move after a down or an up stays a
        // separate event, a run of moves keeps the latest position.
        iEventQueue.Lock();
        EventLink* last = iEventQueue.lpTail;
        if (last && last->dwType == ZQXOSEVENT_PENMOVE) {
            // Overwritten in place under the queue's lock: moves to x 10, 12 and 15 that arrive
            // before the queue is read leave one event at 15.
            last->dwP1 = p1;
            last->dwP2 = p2;
            iEventQueue.Unlock();
            return 0;
        }
        iEventQueue.Unlock();
    }
    return ZQXGenEngine::AddOSEvent(type, p1, p2);
}

int ZQXEngineiPhone::HandleOSEvent(uint32_t type, uint32_t p1, uint32_t p2) {
    ZQXUIEnv* ui = GetUIEnv();
    if (!ui) return 0;
    // p1 is the pointer for pen events but the key for key events. For pens, p2 holds x in the low
    // 16 bits and y in the high ones: 0x00640190 means x 400, y 100.
    const int pointer = static_cast<int>(p1);
    const int x = static_cast<int>(p2 & 0xFFFFu);
    const int y = static_cast<int>(p2 >> 16);
    switch (type) {
    case ZQXOSEVENT_PENMOVE:
        ui->OnMouseMove(pointer, x, y, 1);
        break;
    case ZQXOSEVENT_PENDOWN:
        ui->OnMouseDown(pointer, x, y, 1);
        break;
    case ZQXOSEVENT_PENUP:
        ui->OnMouseUp(pointer, x, y, 1);
        break;
    case ZQXOSEVENT_KEYDOWN:
        // Set before OnKeyDown so that the key's handlers can already read when it went down.
        ui->SetPressTime(p2);
        ui->OnKeyDown(pointer, 0);
        break;
    case ZQXOSEVENT_KEYREPEAT:
        ui->OnKeyRepeat(pointer, 0);
        break;
    case ZQXOSEVENT_KEYUP:
        ui->OnKeyUp(pointer, 0);
        break;
    default:
        break;
    }
    return 0;
}

int ZQXEngineiPhone::InitAd() {
    // The configuration may name the ad network's server and analytics host.
    if (ZQXObject* server = GetProperty(ZQXString(ZQX_T("AdServer"))))
        ZQXShellServiceFactory::SetConfiguredAdServer(ZQXToUtf8(server->ToString()));
    if (ZQXObject* analytics = GetProperty(ZQXString(ZQX_T("AdAnalytics"))))
        ZQXShellServiceFactory::SetConfiguredAdAnalytics(ZQXToUtf8(analytics->ToString()));
    if (ZQXObject* sdk = GetProperty(ZQXString(ZQX_T("DTSDKName"))))
        ZQXShellServiceFactory::SetConfiguredSDKName(ZQXToUtf8(sdk->ToString()));
    // Posted after the settings are stored, so they are in place when InitADSystem runs on the
    // main thread.
    OnController([](GameGLView* c, int) { c->InitADSystem(); }, 0);
    return 0;
}

int ZQXEngineiPhone::ShowAd(int position) {
    // The position travels as an argument because OnController takes a plain function pointer, and
    // a lambda with captures would not convert to one.
    OnController([](GameGLView* c, int pos) { c->ShowAD(pos); }, position);
    return 0;
}

int ZQXEngineiPhone::HideAd() {
    OnController([](GameGLView* c, int) { c->HideAD(); }, 0);
    return 0;
}
