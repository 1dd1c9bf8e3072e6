/*
 * Builds the engine's platform services, choosing each one's setup from the active run options,
 * which may be absent. Script and page hooks are put in place here as well, so the toolkit
 * libraries reach the audio, page and 3D classes through them. Ad settings come from two sources:
 * the setters store configured values under a lock, and CreateAdView merges them with the command
 * line into the shared profile before it makes a view. Setters called after that affect only later
 * CreateAdView calls.
 */
#include "ZQXShellServiceFactory.h"

#include <mutex>

#include "AdNetProfile.h"
#include "AdNetView.h"
#include "CSocialNet.h"
#include "SNSession.h"
#include "ZQXAudioDeviceiPhone.h"
#include "ZQXDebug.h"
#include "ZQXGenDWREngine.h"
#include "ZQX3DHudItem.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSAudio.h"
#include "ZQXJSUIItem.h"
#include "ZQXRecorder.h"
#include "ZQXS3DGame.h"
#include "ZQXScriptServices.h"
#include "ZQXShellOptions.h"
#include "ZQXUI3DLayer.h"
#include "ZQXUIPage.h"

namespace {

// "dwr.engine.setPage" names one of the UI toolkit's pages; the calls then
// carry the session of the page's cookie jar.
void WithPage(JSObject* obj, const std::function<void(ZQXUIPage*)>& use) {
    // An object that is not a page is passed over silently and use is not called. The page pointer
    // is meant for the length of the call only.
    if (auto item = zqxJSNativeOf<ZQXUIItem>(obj); item && item->IsPage()) use(static_cast<ZQXUIPage*>(item.get()));
}

ZQXDomain* DomainFor(ZQXUIPage* page) {
    return page->GetDomain();
}

} // namespace

ZQXAudioDevice* ZQXShellServiceFactory::CreateAudioDevice(ZQXEngine* engine) {
    const ZQXShellOptions* options = ZQXShellOptions::Active();
    // Without options the output is "none".
    std::string output = options ? options->audio : "none";
    // A headless run's clock steps a frame at a time: its WAV file follows
    // that clock, not the wall clock, so the same input writes the same file.
    if (options && options->headless && !options->realtime && output.compare(0, 4, "wav:") == 0)
        output = "clock-" + output;
    return ZQXAudioDeviceiPhone::Create(engine, ZQXString(output.c_str()));
}

ZQXAudioRecorder* ZQXShellServiceFactory::CreateAudioRecorder() {
    ZQXAudioRecorderiPhone* recorder = ZQXAudioRecorderiPhone::Create();
    const ZQXShellOptions* options = ZQXShellOptions::Active();
    // A named microphone file wins. If it cannot be opened the recorder is left without a capture
    // and does not fall back to the real device. With no file named, only a run that has options
    // and is not headless gets the device.
    if (options && !options->microphone.empty()) {
        std::string error;
        std::unique_ptr<ZQXAudioFileCapture> file = ZQXAudioFileCapture::Open(options->microphone, &error);
        if (file)
            recorder->SetCapture(std::move(file));
        else
            ZQX_DPF(10, "audio: no microphone (%s)", error.c_str());
    } else if (options && !options->headless) {
        recorder->SetCapture(std::make_unique<ZQXAudioDeviceCapture>());
    }
    return recorder;
}

ZQXDWREngine* ZQXShellServiceFactory::CreateDWREngine(ZQXEngine* engine) {
    // Set before the engine is created, so it has page access from the start.
    ZQXGenDWREngine::SetPageAccess({WithPage, DomainFor});
    return ZQXResLibFactory::CreateDWREngine(engine);
}

ZQXScriptHost* ZQXShellServiceFactory::CreateScriptHost(ZQXGenEngine* engine) {
    ZQXScriptHost* host = ZQXResLibFactory::CreateScriptHost(engine);
    // Any other kind of host, or null, is returned as it came.
    if (auto* gen = dynamic_cast<ZQXGenScriptHost*>(host)) {
        // InitJSEngine walks this table each time it makes a runtime, so the entry has to be there
        // before the first one.
        gen->SetClassInit(ZQXGenScriptHost::kAudio, ZQXJSAudioDevice::InitForEngine);
        zqxInstallScriptServices(gen);
    }
    return host;
}

ZQXUIEnv* ZQXShellServiceFactory::CreateUIEnv(ZQXEngine* engine) {
    auto* ui = new ZQXGenUIEnv(engine);
    ui->Set3DHook(ZQXUI3DLayer::Hook());
    // The 3D layers' "initGame" makes the game world.
    ZQXSGameEnv::SetMaker(&ZQXS3DGame::Make);
    ZQX3DHudItem::SetMaker(&ZQX3DHudItem::MakeItem); // pages' "addHudItem"
    return ui;
}

ZQXSocialNet* ZQXShellServiceFactory::CreateSocialNet() {
    const ZQXShellOptions* options = ZQXShellOptions::Active();
    if (options && (!options->socialServer.empty() || !options->socialWeb.empty())) {
        SNEndpoints endpoints;
        // One address serves both plain and secure calls. A field with no option keeps the default
        // from SNEndpoints, and the endpoints are set before the network object is made.
        if (!options->socialServer.empty()) endpoints.apiURL = endpoints.apiSecureURL = options->socialServer;
        if (!options->socialWeb.empty()) endpoints.wwwURL = options->socialWeb;
        SNSession::SetEndpoints(endpoints);
    }
    return new CSocialNet();
}

namespace {

// Guards the three strings below, which the setters write and CreateAdView reads.
std::mutex gAdServerLock;
std::string gConfiguredAdServer;
std::string gConfiguredAdAnalytics;
std::string gConfiguredSDKName;

// A configured server address as the ad client takes it ("" when not
// valid: the refusal is logged with the property's name).
std::string ConfiguredServer(const char* property, const std::string& url) {
    // A refused address comes back as "", so the setter also clears an earlier valid one, and
    // CreateAdView then treats the value as not configured.
    if (ZQXShellOptions::ValidAdServer(url)) return url;
    ZQX_DPF(4,
            "<AdNet> the configuration's %s refused: not an https URL (http only to 127.0.0.1 or localhost)",
            property);
    return "";
}

std::string WithoutTrailingSlashes(std::string url) {
    // Stops at one character: "a//" becomes "a", but "/" stays.
    while (url.size() > 1 && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace

void ZQXShellServiceFactory::SetConfiguredAdServer(const std::string& url) {
    std::string server = ConfiguredServer("AdServer", url);
    // Taken after the check, so the lock is not held while a refusal is logged.
    std::lock_guard<std::mutex> hold(gAdServerLock);
    gConfiguredAdServer = std::move(server);
}

void ZQXShellServiceFactory::SetConfiguredAdAnalytics(const std::string& url) {
    std::string server = ConfiguredServer("AdAnalytics", url);
    std::lock_guard<std::mutex> hold(gAdServerLock);
    gConfiguredAdAnalytics = std::move(server);
}

void ZQXShellServiceFactory::SetConfiguredSDKName(const std::string& name) {
    std::lock_guard<std::mutex> hold(gAdServerLock);
    // Keeps at most 64 bytes. An empty name leaves the profile's own name in CreateAdView.
    gConfiguredSDKName = name.substr(0, 64);
}

ZQXAdView* ZQXShellServiceFactory::CreateAdView(ZQXAdDelegate* delegate) {
    const ZQXShellOptions* options = ZQXShellOptions::Active();
    AdNetProfile& profile = AdNetProfile::Shared();
    if (options && !options->home.empty()) {
        // The ad client's caches and settings stay inside the run's home.
        profile.cachesFolder = options->home + "/Library/Caches";
        profile.saveFolder = options->home + "/Documents/save";
    }
    // The command line wins over the configuration.
    std::string server = options ? options->adServer : "";
    std::string analytics = options ? options->adAnalytics : "";
    {
        std::lock_guard<std::mutex> hold(gAdServerLock);
        // Each value falls back by itself: a server from the command line can go with configured
        // analytics.
        if (server.empty()) server = gConfiguredAdServer;
        if (analytics.empty()) analytics = gConfiguredAdAnalytics;
        if (!gConfiguredSDKName.empty()) profile.sdkName = gConfiguredSDKName;
    }
    server = WithoutTrailingSlashes(server);
    analytics = WithoutTrailingSlashes(analytics);
    // An empty value leaves the profile untouched. As the profile is shared, that may be what an
    // earlier call put there.
    if (!server.empty()) profile.adServer = profile.staticHost = server;
    if (!analytics.empty()) profile.analyticsHost = analytics;
    return new AdNetHostedView(delegate);
}
