#pragma once

class ZQXString;
class ZQXEngine;
class ZQXGenEngine;
class ZQXAdDelegate;
class ZQXAdView;
class ZQXAudioDevice;
class ZQXAudioRecorder;
class ZQXDomain;
class ZQXDWREngine;
class ZQXFileLoader;
class ZQXHttpHub;
class ZQXPlugin;
class ZQXResLib;
class ZQXScriptHost;
class ZQXSocialNet;
class ZQXSystem;
class ZQXUIEnv;

// Makes the services an engine owns. The engine calls these in its own
// order (InitEngine, GetDomain, the first InitJSEngine) and takes ownership
// of what they return: reference-counted services (audio device, recorder,
// remote-call client, plug-in registry, domains) come with the one reference
// the engine later drops; the others are deleted by the engine.
//
// A null result leaves that service out: the engine runs without it and
// skips it everywhere. The base class builds the engine's own services (the
// system service and the plug-in registry) and leaves out every service
// whose subsystem lives elsewhere; an application derives from it and
// overrides the makers of the services it links in.
class ZQXServiceFactory {
public:
    virtual ~ZQXServiceFactory() = default;

    // The base factory, shared by every engine made without a factory.
    static ZQXServiceFactory& Default();

    virtual ZQXAudioDevice* CreateAudioDevice(ZQXEngine* engine);
    virtual ZQXAudioRecorder* CreateAudioRecorder();
    virtual ZQXSystem* CreateSystem(ZQXEngine* engine); // ZQXSystem::Create
    virtual ZQXHttpHub* CreateHttpHub(ZQXEngine* engine, int poolWorkers);
    // dod is the desktop folder (possibly empty).
    virtual ZQXFileLoader* CreateFileLoader(ZQXHttpHub* hub, const ZQXString& cache, const ZQXString& res,
                                            const ZQXString& dod, const ZQXString& widget);
    virtual ZQXResLib* CreateResLib(ZQXEngine* engine, ZQXFileLoader* loader);
    virtual ZQXDWREngine* CreateDWREngine(ZQXEngine* engine);
    virtual ZQXPlugin* CreatePlugin(ZQXEngine* engine); // ZQXPlugin::Create
    // Made last; its constructor registers it with the engine (SetUIEnv).
    virtual ZQXUIEnv* CreateUIEnv(ZQXEngine* engine);
    // A new, empty cookie jar.
    virtual ZQXDomain* CreateDomain();
    virtual ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine);

    // Clients a platform engine holds itself.
    virtual ZQXSocialNet* CreateSocialNet();
    virtual ZQXAdView* CreateAdView(ZQXAdDelegate* delegate);
};
