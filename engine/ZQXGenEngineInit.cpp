#include "ZQXApp.h"
#include "ZQXAudioDevice.h"
#include "ZQXDWREngine.h"
#include "ZQXFileLoader.h"
#include "ZQXGenEngine.h"
#include "ZQXHttpHub.h"
#include "ZQXLimits.h"
#include "ZQXOSKit.h"
#include "ZQXPrivateFiles.h"
#include "ZQXPlugin.h"
#include "ZQXResLib.h"
#include "ZQXServiceFactory.h"
#include "ZQXSystem.h"
#include "ZQXText.h"
#include "ZQXUIEnv.h"
#include "ZQXUnpackJobs.h"
#include "ZQXZip.h"

int ZQXGenEngine::InitEngine(const ZQXString& root, const ZQXString& res, const ZQXString& save,
                             const ZQXString& cache, const ZQXString& temp, const ZQXString&) {
    FreeEngine();

    sRootPath = root;
    sCachePath = cache;
    sResPath = res;
    sSavePath = save;
    sTempPath = temp;
    sCookiesPath = sSavePath * ZQX_T("cookies");
    lpCookieLedger.reset(); // the next jar counts this folder
    sWidgetPath = sResPath * ZQX_T("uwp");

    ZQXOSKit::MkDir(sSavePath);
    ZQXOSKit::MkDir(sCookiesPath);
    // Cookie jars hold the saved user's password digest: owner only.
    ZQXPrivateFiles::RestrictFolder(sCookiesPath);
    // The widget folder lies in the bundle, which the engine only reads:
    // packages are there when the bundle brings them.

    lpAudioDevice = lpFactory->CreateAudioDevice(this);
    if (lpAudioDevice) {
        ZQXAUDIOFORMAT output;
        output.iSampleRate = 8000;
        output.iSamples = 200;
        output.iChannels = 16;
        lpAudioDevice->Reset(output);
    }
    lpAudioRecorder = lpFactory->CreateAudioRecorder();
    if (lpAudioRecorder) {
        ZQXAUDIOFORMAT input;
        input.iSampleRate = 8000;
        input.iSamples = 8000;
        input.iChannels = 1;
        lpAudioRecorder->Init(&input);
    }

    LoadConfig();
    ZQXZip::SetTotalLimit(
        static_cast<uint64_t>(ZQXLimits::Bytes(this, ZQXLimits::kUnpackProperty, ZQXLimits::kUnpackMiB)));
    ZQXString desktop;
    if (ZQXObject* dkt = GetProperty(ZQX_T("dktpath"))) desktop = dkt->ToString();
    BuildServices(desktop);

    // Cookies of "Runtime" last one run of the application only.
    ClearDomainCookies(ZQX_T("Runtime"));

    lpPlayersContext = std::make_unique<ZQXAppContext>(nullptr);
    lpAppContext = std::make_unique<ZQXAppContext>(lpPlayersContext.get());
    if (ZQXUIEnv* ui = lpFactory->CreateUIEnv(this)) SetUIEnv(ui);
    iRunning = 1;
    return 0;
}

void ZQXGenEngine::TurnAppContext(bool endedPublic) {
    if (!lpPlayersContext) return;
    const int speed = lpAppContext ? lpAppContext->GetUpdateSpeed() : 0;
    if (lpAppContext && (endedPublic || lpAppContext->IsGuest()))
        lpAppContext->Disconnect(lpPlayersContext.get());
    else if (lpAppContext)
        lpPlayersContext->Keep(*lpAppContext);
    lpAppContext.reset();
    lpAppContext = std::make_unique<ZQXAppContext>(lpPlayersContext.get());
    // The frame period is the platform's to keep: it follows the context.
    ZQXApp* app = GetApp();
    if (app && lpAppContext->GetUpdateSpeed() != speed) app->SetUpdateSpeed(lpAppContext->GetUpdateSpeed());
    if (lpAudioDevice) lpAudioDevice->UseAppContext();
}

void ZQXGenEngine::BuildServices(const ZQXString& desktop) {
    lpSystem = lpFactory->CreateSystem(this);
    lpHttpHub = lpFactory->CreateHttpHub(this, 3);
    lpFileLoader = lpFactory->CreateFileLoader(lpHttpHub, sCachePath, sResPath, desktop, sWidgetPath);
    if (lpFileLoader) lpFileLoader->InitCache();
    lpResLib = lpFactory->CreateResLib(this, lpFileLoader);
    lpDWREngine = lpFactory->CreateDWREngine(this);
    lpPlugin = lpFactory->CreatePlugin(this);
}

namespace {

template <class T> void ReleaseService(T*& service) {
    if (!service) return;
    T* s = service;
    service = nullptr;
    s->Release();
}

template <class T> void DeleteService(T*& service) {
    T* s = service;
    service = nullptr;
    delete s;
}

} // namespace

// Every step skips a service that does not exist: InitEngine runs this on an
// engine that has none, and a service may have failed to build.
int ZQXGenEngine::FreeEngine() {
    iRunning = 0;
    if (lpHttpHub) lpHttpHub->Cancel();
    if (lpAudioDevice) lpAudioDevice->Clear();

    if (lpUIEnv) {
        lpUIEnv->FreeApp();
        DeleteService(lpUIEnv);
    }

    ReleaseService(lpDWREngine);
    // The data channels they hold step with the engine: they go before it.
    lpAppContext.reset();
    lpPlayersContext.reset();
    ReleaseService(lpPlugin);
    ReleaseService(lpAudioDevice);
    ReleaseService(lpAudioRecorder);

    DeleteService(lpResLib);
    if (lpFileLoader) {
        lpFileLoader->CloseCache();
        DeleteService(lpFileLoader);
    }
    DeleteService(lpHttpHub);
    DeleteService(lpSystem);
    // Packages the widget list began to unpack stop with the engine.
    if (sWidgetPath.Len() > 0) ZQXUnpackJobs::Shared().Stop(sWidgetPath);

    // Live domains go unsaved: whoever changed one saved it then.
    iLiveDomains.Clear();
    return 0;
}
