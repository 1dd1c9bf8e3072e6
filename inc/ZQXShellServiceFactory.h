#pragma once
#include "ZQXResLibFactory.h"

// The services the zqx shell links in: the engine's own, the network
// library's (HTTP hub, cookie jars, file loader, remote calls and their
// script classes, the resource library), the UI environment (whose pages
// "dwr.engine.setPage" accepts) with its 3D layers and 3D divisions, the script
// host with the audio script classes, and the sound device whose output the command line chose
// (--audio; "none" when nothing chose one), and the social network client
// ("SocialNet"; --social-server points it at another REST server), and the
// ad network's banner for the root view (--ad-server names its server, else
// the configuration's "AdServer" property; --ad-analytics or "AdAnalytics"
// the host its landing pages' visits are recorded at).
class ZQXShellServiceFactory : public ZQXResLibFactory {
public:
    ZQXAudioDevice* CreateAudioDevice(ZQXEngine* engine) override;
    ZQXAudioRecorder* CreateAudioRecorder() override;
    ZQXDWREngine* CreateDWREngine(ZQXEngine* engine) override;
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override;
    ZQXUIEnv* CreateUIEnv(ZQXEngine* engine) override;
    ZQXSocialNet* CreateSocialNet() override;
    ZQXAdView* CreateAdView(ZQXAdDelegate* delegate) override;
    // The configuration's ad server, set by the engine before it asks the
    // root view for its banner ("" when none or not a valid address).
    static void SetConfiguredAdServer(const std::string& url);
    // The configuration's analytics host ("AdAnalytics"), the same way.
    static void SetConfiguredAdAnalytics(const std::string& url);
    // The configuration's "DTSDKName", the SDK the application was built
    // against (the ad client's movie player interface follows it).
    static void SetConfiguredSDKName(const std::string& name);
};
