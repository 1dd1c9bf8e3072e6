#pragma once
#include "ZQXGenScriptHost.h"

// The services the zqx shell links in: the engine's own, the script host
// with the audio script classes, and the sound device whose output the
// command line chose (--audio; "none" when nothing chose one).
class ZQXShellServiceFactory : public ZQXScriptServiceFactory {
public:
    ZQXAudioDevice* CreateAudioDevice(ZQXEngine* engine) override;
    ZQXAudioRecorder* CreateAudioRecorder() override;
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override;
};
