#pragma once
#include <cstdint>
#include <memory>

#include "ZQXAppContext.h"
#include "ZQXArrays.h"
#include "ZQXEngine.h"
#include "ZQXVector.h"
#include "ZQXString.h"

class ZQXDWREngine;
class ZQXScriptHost;
class ZQXServiceFactory;
class ZQXStream;

// The engine on every platform. It owns the folders, the services (made by
// its service factory, each skipped everywhere while it is null), the
// property table read from "config.xml" and "configex.xml", the live cookie
// domains, the OS event queue and the updateables.
//
// GetApp stays abstract: the platform engine that derives from this class
// returns its application object. The script runtime is the script host's
// (made by the factory on the first InitJSEngine); without one the engine
// runs with no runtime.
//
// Threads: everything runs on the engine thread except AddOSEvent. The queue
// has two locks, both made with the engine: the queue lock and the link-pool
// lock. Update takes the pool lock while it holds the queue lock (order:
// queue, then pool); AddOSEvent never holds both.
class ZQXCookieLedger;
class ZQXGenEngine : public ZQXEngine {
public:
    typedef ZQXTLink<ZQXOSEventItem> EventLink;

    // A null factory means ZQXServiceFactory::Default(). The factory must
    // outlive the engine.
    explicit ZQXGenEngine(ZQXServiceFactory* factory = nullptr);
    // Tears down the members only: the owner calls FreeEngine and
    // FreeJSEngine first.
    ~ZQXGenEngine() override;

    int InitEngine(const ZQXString& root, const ZQXString& res, const ZQXString& save, const ZQXString& cache,
                   const ZQXString& temp, const ZQXString& sixth) override;
    int FreeEngine() override;
    // Reads "config.xml" then "configex.xml" of the root folder into the
    // property table (the later file wins); a file that is missing or holds no
    // "/ZQX/Property" contributes nothing.
    int LoadConfig();

    const ZQXString& GetRootPath() override { return sRootPath; }
    const ZQXString& GetResPath() override { return sResPath; }
    const ZQXString& GetSavePath() override { return sSavePath; }
    const ZQXString& GetCachePath() override { return sCachePath; }
    const ZQXString& GetTempPath() override { return sTempPath; }
    const ZQXString& GetPluginPath() override { return sPluginPath; }
    const ZQXString& GetWidgetPath() override { return sWidgetPath; }

    ZQXAudioDevice* GetAudioDevice() override { return lpAudioDevice; }
    ZQXAudioRecorder* GetAudioRecorder() override { return lpAudioRecorder; }
    ZQXResLib* GetResLib() override { return lpResLib; }
    ZQXFileLoader* GetFileLoader() override { return lpFileLoader; }
    ZQXHttpHub* GetHttpHub() override { return lpHttpHub; }
    ZQXSystem* GetSystem() override { return lpSystem; }
    ZQXPlugin* GetPlugin() override { return lpPlugin; }
    // The remote-call client (for the script host, which defines its script
    // object and resets it with each runtime).
    ZQXDWREngine* GetDWREngine() { return lpDWREngine; }

    // The live jar of host, else a new one read from its file and made live.
    // Null only when the factory makes no cookie jars.
    ZQXDomain* GetDomain(const ZQXString& host) override;
    ZQXDomain* FindDomain(const ZQXString& host) override;
    int ClearDomainCookies(const ZQXString& host) override;
    int SaveDomain(ZQXDomain* domain) override;
    int SaveAllLiveDomain() override;
    int ClearAllLiveDomain() override;
    int ClearDomains() override;
    void UsePublicJars(bool publicJars, const ZQXString& folder) override;
    ZQXAppContext* GetAppContext() override { return lpAppContext.get(); }
    void TurnAppContext(bool endedPublic) override;
    // The jar file of host in the jars in use: the cookies folder (or the
    // public application's jars folder) joined with the file name of host's jar
    // key (ZQXCookieLedger).
    ZQXString GetDomainFilePath(const ZQXString& host) const;
    // The folder in the cookies folder where the jars of pages from public
    // addresses were kept before each site's partition held its own; a
    // public application without a partition folder still keeps them there.
    static const unsigned short* const kPublicJars;

    int ClearCache(const ZQXString& selector) override;
    int OptimizeCache(int n) override;
    // Deletes the temp folder's files but "temp.dat" (any case); sub-folders stay.
    int ClearTemp() override;
    ZQXString TempFile(const ZQXString& name) override;

    int InitJSEngine(int bytes) override;
    int FreeJSEngine() override;
    JSContext* GetJSCX() override;
    JSRuntime* GetJSRuntime() override;
    JSObject* GetJSGlobalObj() override;
    JSObject* GetJSHiddenRoot() override;
    int Evaluate(const ZQXString& text, ZQXString& result) override; // does nothing
    virtual void OnScriptError(JSContext* cx, const char* message, JSErrorReport* report);

    // Appends u (duplicates too); returns its index.
    int AddUpdate(ZQXUpdateable* u) override;
    // Removes every occurrence of u; returns how many.
    int RemoveUpdate(ZQXUpdateable* u) override;

    void SetUIEnv(ZQXUIEnv* env) override { lpUIEnv = env; }
    ZQXUIEnv* GetUIEnv() override { return lpUIEnv; }

    void* GetInterface(const ZQXIDClass& id) override;                  // null
    int RegisterInterface(const ZQXIDClass& id, void* object) override; // -1

    int SetProperty(const ZQXString& name, ZQXObject* value) override;
    ZQXObject* GetProperty(const ZQXString& name) override;

    // While running: dispatches the queued events, steps the services, then
    // the updateables. Does nothing (the queue stays) while not running.
    int Update() override;
    int HandleOSEvent(uint32_t type, uint32_t p1, uint32_t p2) override; // nothing, 0
    int AddOSEvent(uint32_t type, uint32_t p1, uint32_t p2) override;

    int IsRunning() const { return iRunning; }

protected:
    ZQXString sCachePath;
    ZQXString sResPath;
    ZQXString sSavePath;
    ZQXString sCookiesPath;
    ZQXString sTempPath;
    ZQXString sRootPath;
    ZQXString sPluginPath; // no platform of this engine fills it
    ZQXString sWidgetPath;
    int32_t iRunning = 0; // 1 after InitEngine, 0 from the start of FreeEngine

    ZQXAudioDevice* lpAudioDevice = nullptr;
    ZQXAudioRecorder* lpAudioRecorder = nullptr;
    ZQXFileLoader* lpFileLoader = nullptr;
    ZQXHttpHub* lpHttpHub = nullptr;
    ZQXResLib* lpResLib = nullptr;
    ZQXDWREngine* lpDWREngine = nullptr;
    ZQXSystem* lpSystem = nullptr;
    ZQXPlugin* lpPlugin = nullptr;
    ZQXScriptHost* lpScriptHost = nullptr;
    ZQXUIEnv* lpUIEnv = nullptr;

    ZQXHashTable iLiveDomains;                 // jar key -> ZQXDomain
    std::shared_ptr<ZQXCookieLedger> lpCookieLedger; // every jar's bytes; made with the cookies folder
    // The jars of an application from a public address, apart.
    bool bPublicJars = false;
    ZQXString sPublicJarsPath; // their folder, empty until the first public application
    ZQXHashTable iPublicLiveDomains{16};
    std::shared_ptr<ZQXCookieLedger> lpPublicLedger;
    // The running application's settings for the services, and the player's
    // saved ones the next application starts from (made with InitEngine).
    std::unique_ptr<ZQXAppContext> lpAppContext;
    std::unique_ptr<ZQXAppContext> lpPlayersContext;
    ZQXTLinkStore<EventLink> iEventPool;       // locked with its own mutex
    ZQXTLinkList<EventLink> iEventQueue;       // oldest first; Lock()/Unlock()
    ZQXTCArray<ZQXOSEventItem> iEventHandling; // one frame's events, engine thread only
    ZQXHashTable iProperties;                  // name -> ZQXObject
    ZQXTArray<ZQXUpdateable*> iUpdateList;     // not owned

    ZQXServiceFactory* lpFactory;

private:
    void BuildServices(const ZQXString& desktop);
    void DispatchOSEvents();
    void StepServices();
    void StepUpdateables();
    void LoadConfigFile(const ZQXString& path);
    // A new live jar of key in the jars in use, read from in when given
    // (closed here).
    ZQXDomain* MakeLiveDomain(const ZQXString& key, ZQXStream* in);
    // Whether key's jar is one of a public application's (the saved
    // log-in's never is: its owner is checked instead).
    bool PublicJar(const ZQXString& key) const;
    ZQXHashTable& LiveJars(const ZQXString& key) { return PublicJar(key) ? iPublicLiveDomains : iLiveDomains; }
    std::shared_ptr<ZQXCookieLedger>& Ledger(const ZQXString& key);
    // A jar file named the way it was before every spelling of a host was
    // one jar and "_" was told from ".": renamed to key's when key has none
    // and neither spelling has "_" (that old name was the "." spelling's too).
    void AdoptLegacyJar(const ZQXString& host, const ZQXString& key);
    // Opens key's jar file, when there is one.
    ZQXStream* OpenJar(const ZQXString& host, const ZQXString& key);
};
