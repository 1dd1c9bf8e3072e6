#include "ZQXAppiPhone.h"

#include <jsapi.h>

#include "Dialogios.h"
#include "UIDeviceHW.h"
#include "ZQXBundleInfo.h"
#include "ZQXEngineiPhone.h"
#include "ZQXJSStaticData.h"
#include "ZQXMainThread.h"
#include "ZQXOSKit.h"
#include "ZQXRunTime.h"
#include "ZQXEGLCanvas.h"
#include "ZQXShellOptions.h"
#include "ZQXShellServiceFactory.h"
#include "ZQXUIEnv.h"

namespace {

ZQXServiceFactory* gFactory = nullptr;

ZQXShellServiceFactory& ShellFactory() {
    static ZQXShellServiceFactory factory;
    return factory;
}

void SetStringProperty(ZQXEngine* engine, const char* name, const ZQXString& value) {
    ZQXString* object = ZQXString::Create(value);
    engine->SetProperty(ZQXString(name), object);
    object->Release(); // the property table holds its own reference
}

// A two-player game asked for on the command line: the relay's address and
// this window's seat, for the level page to join with.
void SetJoinProperties(ZQXEngine* engine) {
    const ZQXShellOptions* options = ZQXShellOptions::Active();
    if (!options || options->join.empty() || !options->player) return;
    SetStringProperty(engine, "JoinAddress", ZQXString(options->join.c_str()));
    SetStringProperty(engine, "JoinPlayer", ZQXString(std::to_string(options->player).c_str()));
}

} // namespace

const char* const ZQXAppiPhone::kEntryURL = "dod://res/Trelk/ui_login.zml";

void ZQXAppiPhone::SetServiceFactory(ZQXServiceFactory* factory) {
    gFactory = factory;
}

ZQXServiceFactory* ZQXAppiPhone::ServiceFactory() {
    return gFactory ? gFactory : &ShellFactory();
}

ZQXAppiPhone::ZQXAppiPhone() : lpDialog(Dialogios::Create()) {}

ZQXAppiPhone::~ZQXAppiPhone() {
    // Free normally ran on the engine thread; this catches a view that
    // never started one.
    if (lpDialog) lpDialog->Release();
}

int ZQXAppiPhone::Init() {
    ZQXRunTime::Static()->Init();
    JS_InitStaticData();
    lpCanvas = ZQXEGLCanvas::Create();
    // Free gave the dialog service up: a new start needs a new one.
    if (!lpDialog) lpDialog = Dialogios::Create();
    return 0;
}

void ZQXAppiPhone::RunZML(const ZQXString& url, int w, int h) {
    // A restart: the engine owns the UI environment and frees it once, in
    // FreeEngine; here it is only forgotten.
    lpUIEnv = nullptr;
    if (ZQXEngineiPhone* old = Engine()) {
        {
            std::lock_guard<std::mutex> hold(iEngineLock);
            lpEngine.store(nullptr);
        }
        old->FreeEngine();
        old->FreeJSEngine();
        delete old;
    }
    if (lpCanvas) lpCanvas->Reset(w, h);

    sAppPath = ZQXBundleInfo::HomePath();
    sRootPath = ZQXBundleInfo::BundlePath();
    ZQXString res = sRootPath + ZQX_T("/res");
    ZQXString save = sAppPath + ZQX_T("/Documents/save");
    ZQXString cache = sAppPath + ZQX_T("/Documents/cache");
    ZQXString temp = sAppPath + ZQX_T("/Documents/temp");
    ZQXOSKit::MkDir(save);
    ZQXOSKit::MkDir(cache);
    ZQXOSKit::MkDir(temp);

    const int copied = CopyCache();
    iScreenSize = ZQXPoint(w, h);

    ZQXEngineiPhone* engine = new ZQXEngineiPhone(*this, ServiceFactory());
    {
        std::lock_guard<std::mutex> hold(iEngineLock);
        lpEngine.store(engine);
    }
    engine->InitEngine(sRootPath, res, save, cache, temp, ZQXString());

    sIMEI = ZQXBundleInfo::DeviceId();
    SetEngineProperties(engine, sIMEI, url);
    SetJoinProperties(engine);

    if (copied == 1) Set1stCookies();

    lpUIEnv = engine->GetUIEnv();
    if (lpUIEnv) {
        lpUIEnv->SetScreenPos(ZQXPoint(0, 0));
        lpUIEnv->SetScreenSize(iScreenSize);
        lpUIEnv->LoadApp(url, 0, 0, iLandScape.load());
        lpUIEnv->SetDownloadAni(res * ZQX_T("res/assets/busy.png"));
    }
}

void ZQXAppiPhone::SetEngineProperties(ZQXEngine* engine, const ZQXString& imei, const ZQXString& entryURL) {
    SetStringProperty(engine, "IMEI", imei);
    SetStringProperty(engine, "DeviceID", ZQXBundleInfo::SystemVersion());
    SetStringProperty(engine, "Identifier", ZQXBundleInfo::Identifier());
    SetStringProperty(engine, "AppVersion", ZQXBundleInfo::Version());
    SetStringProperty(engine, "DeviceType", ZQXString("IPHONE"));
    SetStringProperty(engine, "Version", ZQXString("1.30.3688"));
    SetStringProperty(engine, "3DDriver", ZQXString("opengles"));
    SetStringProperty(engine, "EntryURL", entryURL);
    SetStringProperty(engine, "DeviceSpeed", ZQXString(UIDeviceHW::platformSpeed(), 1));
}

// The shell's loop sleeps until there is work: the request wakes it.
void ZQXAppiPhone::RequestExit(int how) {
    iExit.store(how);
    ZQXMainThread::Static()->Wake();
}

void ZQXAppiPhone::Free() {
    ReleaseInputCallback();
    lpUIEnv = nullptr;
    ZQXEngineiPhone* engine = nullptr;
    {
        // A pen call on the main thread finishes before the engine goes.
        std::lock_guard<std::mutex> hold(iEngineLock);
        engine = lpEngine.exchange(nullptr);
    }
    if (engine) {
        engine->FreeEngine();
        // The runtime goes with the engine (the UI environment restarts it
        // on every application load, so it may still stand).
        engine->FreeJSEngine();
        delete engine;
    }
    if (lpCanvas) {
        lpCanvas->Release();
        lpCanvas = nullptr;
    }
    JS_DestoryStaticData();
    if (lpDialog) {
        lpDialog->Release();
        lpDialog = nullptr;
    }
    ZQXRunTime::Static()->Free();
}
