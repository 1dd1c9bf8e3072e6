#include "ZQXShellServiceFactory.h"

#include "ZQXAudioDeviceiPhone.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSAudio.h"
#include "ZQXRecorder.h"
#include "ZQXShellOptions.h"

ZQXAudioDevice* ZQXShellServiceFactory::CreateAudioDevice(ZQXEngine* engine) {
    const ZQXShellOptions* options = ZQXShellOptions::Active();
    return ZQXAudioDeviceiPhone::Create(engine, ZQXString(options ? options->audio.c_str() : "none"));
}

ZQXAudioRecorder* ZQXShellServiceFactory::CreateAudioRecorder() {
    return ZQXAudioRecorderiPhone::Create();
}

ZQXScriptHost* ZQXShellServiceFactory::CreateScriptHost(ZQXGenEngine* engine) {
    ZQXScriptHost* host = ZQXResLibFactory::CreateScriptHost(engine);
    if (auto* gen = dynamic_cast<ZQXGenScriptHost*>(host))
        gen->SetClassInit(ZQXGenScriptHost::kAudio, ZQXJSAudioDevice::InitForEngine);
    return host;
}

ZQXUIEnv* ZQXShellServiceFactory::CreateUIEnv(ZQXEngine* engine) {
    return new ZQXGenUIEnv(engine);
}
