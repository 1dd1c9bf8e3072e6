/*
 * Supplies the engine's basic services. The system and plugin objects come from their own Create
 * functions, while the other creators return null, so code using this factory must cope without
 * those services.
 */
#include "ZQXServiceFactory.h"

#include "ZQXPlugin.h"
#include "ZQXSystem.h"

ZQXServiceFactory& ZQXServiceFactory::Default() {
    // Built on the first call and shared by all later ones; threads racing to that first call
    // still get one object.
    static ZQXServiceFactory factory;
    return factory;
}

ZQXSystem* ZQXServiceFactory::CreateSystem(ZQXEngine* engine) {
    return ZQXSystem::Create(engine);
}

ZQXPlugin* ZQXServiceFactory::CreatePlugin(ZQXEngine* engine) {
    return ZQXPlugin::Create(engine);
}

// Services of other subsystems: none until an application's factory links
// them in.
ZQXAudioDevice* ZQXServiceFactory::CreateAudioDevice(ZQXEngine*) {
    return nullptr;
}

ZQXAudioRecorder* ZQXServiceFactory::CreateAudioRecorder() {
    return nullptr;
}

ZQXHttpHub* ZQXServiceFactory::CreateHttpHub(ZQXEngine*, int) {
    return nullptr;
}

// None of the arguments is touched, so the null that CreateHttpHub returns here may be passed as
// the hub.
ZQXFileLoader* ZQXServiceFactory::CreateFileLoader(ZQXHttpHub*, const ZQXString&, const ZQXString&,
                                                   const ZQXString&, const ZQXString&) {
    return nullptr;
}

ZQXResLib* ZQXServiceFactory::CreateResLib(ZQXEngine*, ZQXFileLoader*) {
    return nullptr;
}

ZQXDWREngine* ZQXServiceFactory::CreateDWREngine(ZQXEngine*) {
    return nullptr;
}

ZQXUIEnv* ZQXServiceFactory::CreateUIEnv(ZQXEngine*) {
    return nullptr;
}

ZQXDomain* ZQXServiceFactory::CreateDomain() {
    return nullptr;
}

ZQXScriptHost* ZQXServiceFactory::CreateScriptHost(ZQXGenEngine*) {
    return nullptr;
}

ZQXSocialNet* ZQXServiceFactory::CreateSocialNet() {
    return nullptr;
}

ZQXAdView* ZQXServiceFactory::CreateAdView(ZQXAdDelegate*) {
    return nullptr;
}
