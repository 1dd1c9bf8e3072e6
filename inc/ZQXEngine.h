#pragma once
#include <cstdint>

#include "ZQXObject.h"

// The script interpreter's types, declared as SpiderMonkey declares them; only
// the script host needs their definitions.
struct JSContext;
struct JSRuntime;
class JSObject;
class JSErrorReport;

class ZQXString;
class ZQXApp;
class ZQXAudioDevice;
class ZQXAudioRecorder;
class ZQXDomain;
class ZQXFileLoader;
class ZQXHttpHub;
class ZQXPlugin;
class ZQXResLib;
class ZQXSystem;
class ZQXUIEnv;

// An object stepped once per engine frame, after the services, in the order
// it was registered (ZQXEngine::AddUpdate). The engine does not own it.
class ZQXUpdateable {
public:
    virtual int Update() = 0; // the result is not used
    virtual ~ZQXUpdateable() = default;
};

// Kinds of platform events in the OS event queue.
enum ZQXOSEventType : uint32_t {
    ZQXOSEVENT_PENMOVE = 1,
    ZQXOSEVENT_PENDOWN = 2,
    ZQXOSEVENT_PENUP = 3,
    ZQXOSEVENT_KEYDOWN = 4,
    ZQXOSEVENT_KEYREPEAT = 5,
    ZQXOSEVENT_KEYUP = 6,
};

// One queued platform event. Pen events: p1 is the pointer index, p2 holds x
// in bits 0-15 and y in bits 16-31 (unsigned screen pixels). Key events: p1
// is the key code, p2 is not read. Other types are queued and ignored.
struct ZQXOSEventItem {
    uint32_t dwType = 0;
    uint32_t dwP1 = 0;
    uint32_t dwP2 = 0;
};

// A device position. No platform of this engine fills it.
struct ZQXPostionInfo {
    float fAccuracy = 0;
    double dAltitude = 0;
    double dLatitude = 0;
    double dLongitude = 0;
    int64_t iTime = 0; // milliseconds since 1970
};

// The engine as every subsystem reaches it through its engine pointer:
// folders, services, cookie domains, the script runtime, properties,
// updateables and the OS event queue. ZQXGenEngine implements it on every
// platform; a platform engine derives from ZQXGenEngine.
class ZQXAppContext;
class ZQXEngine {
public:
    virtual ~ZQXEngine() = default;

    // Builds every service over the given folders; the sixth text is unused.
    virtual int InitEngine(const ZQXString& root, const ZQXString& res, const ZQXString& save,
                           const ZQXString& cache, const ZQXString& temp, const ZQXString& sixth) = 0;
    virtual int FreeEngine() = 0;

    virtual const ZQXString& GetRootPath() = 0;
    virtual const ZQXString& GetResPath() = 0;
    virtual const ZQXString& GetSavePath() = 0;
    virtual const ZQXString& GetCachePath() = 0;
    virtual const ZQXString& GetTempPath() = 0;
    virtual const ZQXString& GetPluginPath() = 0;
    virtual const ZQXString& GetWidgetPath() = 0;

    // Services; each is null while it is not built (or could not be).
    virtual ZQXAudioDevice* GetAudioDevice() = 0;
    virtual ZQXAudioRecorder* GetAudioRecorder() = 0;
    virtual ZQXResLib* GetResLib() = 0;
    virtual ZQXFileLoader* GetFileLoader() = 0;
    virtual ZQXHttpHub* GetHttpHub() = 0;
    virtual ZQXSystem* GetSystem() = 0;
    virtual ZQXPlugin* GetPlugin() = 0;
    virtual ZQXApp* GetApp() = 0;

    // Cookie domains (one jar per host, one file per jar in the cookies folder).
    virtual ZQXDomain* GetDomain(const ZQXString& host) = 0;
    // The live jar of host or the one its file holds, else null: reading
    // another host's cookies makes no jar and no file.
    virtual ZQXDomain* FindDomain(const ZQXString& host) = 0;
    virtual int ClearDomainCookies(const ZQXString& host) = 0;
    virtual int SaveDomain(ZQXDomain* domain) = 0;
    virtual int SaveAllLiveDomain() = 0;
    virtual int ClearAllLiveDomain() = 0;
    virtual int ClearDomains() = 0;
    // Whether the running application comes from a public address: its
    // pages' jars (all but the saved log-in's) are then kept apart from the
    // player's, on a budget of their own, in folder (its partition's
    // "cookies"; set with each root page).
    virtual void UsePublicJars(bool, const ZQXString& /*folder*/) {}
    // The running application's context (ZQXAppContext): what its pages set
    // for the engine's services. Null on an engine without one.
    virtual ZQXAppContext* GetAppContext() { return nullptr; }
    // Between two applications: the ended one's context goes (saved as the
    // player's unless the application came from a public address, whose data
    // channel is disconnected with it) and the next one's is made from the
    // player's saved settings.
    virtual void TurnAppContext(bool) {}

    // Download cache and temp folder housekeeping.
    virtual int ClearCache(const ZQXString& selector) = 0;
    virtual int OptimizeCache(int n) = 0;
    // Deletes the temp folder's files of the running application: all for
    // the player's pages, only those TempFile named for one from a public
    // address (the player's recordings and download targets stay).
    virtual int ClearTemp() = 0;
    // The path of a new temp file called name, named as the running
    // application's own.
    virtual ZQXString TempFile(const ZQXString& name) = 0;

    // Script runtime.
    virtual int InitJSEngine(int bytes) = 0;
    virtual int FreeJSEngine() = 0;
    virtual JSContext* GetJSCX() = 0;
    virtual JSRuntime* GetJSRuntime() = 0;
    virtual JSObject* GetJSGlobalObj() = 0;
    virtual JSObject* GetJSHiddenRoot() = 0;
    virtual int Evaluate(const ZQXString& text, ZQXString& result) = 0;

    virtual int AddUpdate(ZQXUpdateable* u) = 0;
    virtual int RemoveUpdate(ZQXUpdateable* u) = 0;

    virtual void SetUIEnv(ZQXUIEnv* env) = 0;
    virtual ZQXUIEnv* GetUIEnv() = 0;

    virtual void* GetInterface(const ZQXIDClass& id) = 0;
    virtual int RegisterInterface(const ZQXIDClass& id, void* object) = 0;

    // Property table: names to objects (in practice ZQXStrings). Get returns
    // the stored object without adding a reference.
    virtual int SetProperty(const ZQXString& name, ZQXObject* value) = 0;
    virtual ZQXObject* GetProperty(const ZQXString& name) = 0;

    // One frame, on the engine thread.
    virtual int Update() = 0;
    virtual int HandleOSEvent(uint32_t type, uint32_t p1, uint32_t p2) = 0;
    // Queues a platform event; callable from any thread.
    virtual int AddOSEvent(uint32_t type, uint32_t p1, uint32_t p2) = 0;

    // Advertisements and position: nothing is available unless a platform
    // engine says otherwise.
    virtual int InitAd();                              // -1
    virtual int ShowAd(int position);                  // -1
    virtual int HideAd();                              // -1
    virtual int GetPositionInfo(ZQXPostionInfo& info); // -1, info untouched
};
