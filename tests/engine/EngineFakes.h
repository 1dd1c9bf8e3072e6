/*
 * Lets a test run an engine without real devices, network or pages and then read back what the
 * engine did to its services. The factory owns one call log and hands it by reference to the fakes
 * it builds, so calls to different services end up in a single ordered list that shows start and
 * shutdown order. Since several fakes still write to that log while they are released or deleted,
 * the factory must outlive the engine and its services. A test names the services to leave out,
 * starts the engine over a base folder, and then checks the log and the events the engine
 * recorded.
 */
#pragma once
// Recording stand-ins for the services an engine builds, a factory that makes
// them, a fake application and a test engine over them.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZQXApp.h"
#include "ZQXAudioDevice.h"
#include "ZQXDWREngine.h"
#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXFileLoader.h"
#include "ZQXGenEngine.h"
#include "ZQXHttpHub.h"
#include "ZQXResLib.h"
#include "ZQXScriptHost.h"
#include "ZQXServiceFactory.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXTextKit.h"
#include "ZQXUIEnv.h"

// Asks the text kit for the number of UTF-8 bytes first, then lets the string write into a buffer
// of that size. An empty string skips the write, as there is no buffer to fill.
inline std::string Utf8(const ZQXString& s) {
    std::string out(static_cast<size_t>(ZQXTextKit::GetUnicode2UTF8Num(*s, s.Len())), '\0');
    if (!out.empty()) s.ToText8(&out[0], 0);
    return out;
}

// Passes only a C string, so the text ends at its first zero byte.
inline ZQXString Text(const std::string& utf8) {
    return ZQXString(utf8.c_str());
}

// Every call the fakes see, in order, as short texts ("hub.cancel").
struct CallLog {
    std::vector<std::string> iCalls;
    void Add(const std::string& call) { iCalls.push_back(call); }
    // The calls that start with prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const {
        // Use this for calls logged with arguments: With("hub.new") finds "hub.new 2", and
        // With("hub.") gives the hub's whole history. A call shorter than the prefix doesn't
        // match.
        std::vector<std::string> out;
        for (const std::string& c : iCalls)
            if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
        return out;
    }
    // Compares whole texts, so Count("hub.new") doesn't count "hub.new 2". The comparison adds 1
    // or 0 to n.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : iCalls)
            n += c == call;
        return n;
    }
};

class FakeAudioDevice : public ZQXAudioDevice {
public:
    explicit FakeAudioDevice(CallLog& log) : iLog(log) {}
    int Reset(ZQXAUDIOFORMAT& f) override {
        // The order is format, stereo, sample rate, samples, channels: 16, 1, 44100, 1024 and 2
        // are logged as "audio.reset 16,1,44100,1024,2". The format is left unchanged, so the
        // caller gets back what it asked for.
        iLog.Add("audio.reset " + std::to_string(f.iFormat) + "," + std::to_string(f.iStereo) + "," +
                 std::to_string(f.iSampleRate) + "," + std::to_string(f.iSamples) + "," +
                 std::to_string(f.iChannels));
        return 0;
    }
    // The comma operator logs the call and then yields 0 as the result; the one-line methods of
    // the other fakes do the same.
    int Clear() override { return iLog.Add("audio.clear"), 0; }
    int Update() override { return iLog.Add("audio.update"), 0; }
    // Pausing and resuming succeed without a log entry, so a test can't tell from the log that
    // they happened.
    int PauseDevice() override { return 0; }
    int ResumeDevice() override { return 0; }
    // Only logs. The object stays alive until Releasei(), so a test can see that the device was
    // freed without its memory going away yet.
    void Free() override { iLog.Add("audio.free"); }
    // Deletes itself, so the object must come from new and must not be touched after this call.
    void Releasei() override { delete this; }
    CallLog& iLog;
};

class FakeRecorder : public ZQXAudioRecorder {
public:
    explicit FakeRecorder(CallLog& log) : iLog(log) {}
    int Init(ZQXAUDIOFORMAT* f) override {
        // The fields come in the same order as in "audio.reset". The pointer is read at once and
        // must not be null.
        iLog.Add("recorder.init " + std::to_string(f->iFormat) + "," + std::to_string(f->iStereo) + "," +
                 std::to_string(f->iSampleRate) + "," + std::to_string(f->iSamples) + "," +
                 std::to_string(f->iChannels));
        return 0;
    }
    void Free() override { iLog.Add("recorder.free"); }
    void Releasei() override { delete this; }
    CallLog& iLog;
};

class FakeHttpHub : public ZQXHttpHub {
public:
    // The worker count is logged and not kept; no threads are started.
    FakeHttpHub(CallLog& log, int workers) : iLog(log) { iLog.Add("hub.new " + std::to_string(workers)); }
    // This fake has no release method of its own, so its end is logged here. The entry's place in
    // the log shows whether the hub went before or after the loader and the other services.
    ~FakeHttpHub() override { iLog.Add("hub.delete"); }
    int Cancel() override { return iLog.Add("hub.cancel"), 0; }
    int Update() override { return iLog.Add("hub.update"), 0; }
    int IsBusy() override { return 0; }
    CallLog& iLog;
};

class FakeFileLoader : public ZQXFileLoader {
public:
    FakeFileLoader(CallLog& log, ZQXHttpHub* hub, const ZQXString& cache, const ZQXString& res,
                   const ZQXString& dod, const ZQXString& widget)
        : iLog(log) {
        // Notes whether a hub was passed, which matters when a test leaves the hub out. Without a
        // hub, with cache "/c", res "/r" and the rest empty, the entry is "loader.new hub=no
        // cache=/c res=/r dod= widget=".
        iLog.Add(std::string("loader.new hub=") + (hub ? "yes" : "no") + " cache=" + Utf8(cache) +
                 " res=" + Utf8(res) + " dod=" + Utf8(dod) + " widget=" + Utf8(widget));
    }
    ~FakeFileLoader() override { iLog.Add("loader.delete"); }
    ZQXString GetAbsolutePath(const ZQXString& url) override { return url; }
    // The application cache and batch mask calls report success but store and log nothing; the
    // system cache calls below are logged, with their arguments where they have any.
    int SetAppCache(const ZQXString&) override { return 0; }
    int CloseAppCache() override { return 0; }
    int ClearAppCache(const ZQXString&) override { return 0; }
    int ShrinkAppCache(int) override { return 0; }
    int AppendBatchMask(const ZQXString&, const ZQXString&) override { return 0; }
    int RemoveBatchMask(const ZQXString&) override { return 0; }
    int InitCache() override { return iLog.Add("loader.initcache"), 0; }
    int CloseCache() override { return iLog.Add("loader.closecache"), 0; }
    int Update() override { return iLog.Add("loader.update"), 0; }
    int Cancel() override { return iLog.Add("loader.cancel"), 0; }
    int ClearSystemCache(const ZQXString& s) override { return iLog.Add("loader.clearcache " + Utf8(s)), 0; }
    int ShrinkSystemCache(int n) override { return iLog.Add("loader.shrinkcache " + std::to_string(n)), 0; }
    CallLog& iLog;
};

class FakeResLib : public ZQXResLib {
public:
    FakeResLib(CallLog& log, ZQXFileLoader* loader) : iLog(log) {
        // Records only whether a loader was there, so a test can check that the library is still
        // built after the loader failed.
        iLog.Add(std::string("reslib.new loader=") + (loader ? "yes" : "no"));
    }
    ~FakeResLib() override { iLog.Add("reslib.delete"); }
    int Update() override { return iLog.Add("reslib.update"), 0; }
    int Clear() override { return 0; }
    ZQXResStub* FindRes(const ZQXString&) override { return nullptr; }
    // Loads nothing and doesn't call the listener, so code under test must cope with a null
    // resource here.
    ZQXResStub* LoadRes(const ZQXString&, ZQXResListener*, unsigned long, unsigned long, int,
                        unsigned long) override {
        return nullptr;
    }
    int LockRes(ZQXResStub*) override { return 0; }
    int UnlockRes(ZQXResStub*) override { return 0; }
    CallLog& iLog;
};

class FakeDWREngine : public ZQXDWREngine {
public:
    explicit FakeDWREngine(CallLog& log) : iLog(log) {}
    int Update() override { return iLog.Add("dwr.update"), 0; }
    // Not logged, unlike Update() and Free().
    int Reset() override { return 0; }
    void Free() override { iLog.Add("dwr.free"); }
    void Releasei() override { delete this; }
    CallLog& iLog;
};

class FakeUIEnv : public ZQXUIEnv {
public:
    FakeUIEnv(CallLog& log, ZQXEngine* engine) : iLog(log) {
        iLog.Add("ui.new");
        // Registers itself while still being constructed, so the engine is told of this object
        // before CreateUIEnv() returns it. The engine pointer must therefore not be null.
        engine->SetUIEnv(this);
    }
    ~FakeUIEnv() override { iLog.Add("ui.delete"); }
    // Page loading succeeds without a log entry, while FreeApp() leaves one. Input, drawing and
    // screen calls are likewise accepted silently.
    int LoadApp(const ZQXString&, int, int, int) override { return 0; }
    int FreeApp() override { return iLog.Add("ui.freeapp"), 0; }
    int Update() override { return iLog.Add("ui.update"), 0; }
    int Draw(ZQXCanvas*) override { return 0; }
    int OnMouseDown(int, int, int, int) override { return 0; }
    int OnMouseMove(int, int, int, int) override { return 0; }
    int OnMouseUp(int, int, int, int) override { return 0; }
    int OnKeyDown(int, int) override { return 0; }
    int OnKeyRepeat(int, int) override { return 0; }
    int OnKeyUp(int, int) override { return 0; }
    void SetScreenPos(const ZQXPoint&) override {}
    void SetScreenSize(const ZQXPoint&) override {}
    int GetScreenWidth() override { return 0; }
    void SetMirror(int) override {}
    int GetMirror() override { return 0; }
    void SetDownloadAni(const ZQXString&) override {}
    JSContext* GetJSCX() override { return nullptr; }
    ZQXString SnapShotItem(ZQXUIItem*) override { return ZQXString(); }
    void FadeImage(const ZQXString&, unsigned long, unsigned long) override {}
    int LoadCutomFont(int, const ZQXString&, int, unsigned long, unsigned long, int) override { return 0; }
    ZQXString* GetCutomFont(int) override { return nullptr; }
    ZQXDownloadSystem* GetDownloadSystem() override { return nullptr; }
    bool IsRootPage(JSObject*) override { return false; }
    CallLog& iLog;
};

// A cookie jar whose file is one "name=value" line per cookie (expiry and
// flag are not kept). Counts the files it reads.
class FakeDomain : public ZQXDomain {
public:
    FakeDomain(CallLog& log) : iLog(log) {}
    // Setting a name again replaces its value. The date and the number are unnamed because they
    // are dropped.
    int SetCookie(const ZQXString& name, ZQXString value, const ZQXDate&, int) override {
        iCookies[Utf8(name)] = Utf8(value);
        return 0;
    }
    int GetCookie(const ZQXString& name, ZQXString& out) override {
        auto it = iCookies.find(Utf8(name));
        if (it == iCookies.end()) {
            // Clears the caller's string as well as returning -1, so no old value is left in it
            // when the cookie is missing.
            out = ZQXString();
            return -1;
        }
        out = Text(it->second);
        return 0;
    }
    int ClearCookies() override {
        iCookies.clear();
        return 0;
    }
    int SaveToStream(ZQXStream* s) override {
        // The map is walked in name order, so the same cookies give the same bytes whatever order
        // they were set in.
        for (auto& c : iCookies) {
            std::string line = c.first + "=" + c.second + "\n";
            s->Write(line.data(), 1, static_cast<int>(line.size()));
        }
        return 0;
    }
    int LoadFmStream(ZQXStream* s) override {
        // Logged before anything is read, so an empty stream counts as a load too.
        iLog.Add("domain.load " + Utf8(sName));
        std::string all;
        char c;
        // Reads single bytes until the stream gives no more, so the length need not be known
        // beforehand.
        while (s->Read(&c, 1, 1) == 1)
            all += c;
        size_t at = 0;
        while (at < all.size()) {
            size_t end = all.find('\n', at);
            // A last line without a line break is still taken.
            if (end == std::string::npos) end = all.size();
            std::string line = all.substr(at, end - at);
            size_t eq = line.find('=');
            // Splits at the first "=", so "a=b=c" gives the name "a" and the value "b=c"; a line
            // without "=" is skipped. Loaded cookies are added to those already held and replace
            // equal names, as the jar isn't emptied first.
            if (eq != std::string::npos) iCookies[line.substr(0, eq)] = line.substr(eq + 1);
            at = end + 1;
        }
        return 0;
    }
    void Free() override {}
    void Releasei() override {
        // Has to come before the delete, because sName is gone afterwards.
        iLog.Add("domain.release " + Utf8(sName));
        delete this;
    }
    CallLog& iLog;
    std::map<std::string, std::string> iCookies;
};

class FakeScriptHost : public ZQXScriptHost {
public:
    explicit FakeScriptHost(CallLog& log) : iLog(log) {}
    ~FakeScriptHost() override { iLog.Add("script.delete"); }
    // Logs the size asked for and sets up no script engine.
    int InitJSEngine(int bytes) override {
        iLog.Add("script.init " + std::to_string(bytes));
        return 0;
    }
    int FreeJSEngine() override { return iLog.Add("script.free"), 0; }
    // Gives the fake's own address as a context that is not null. It may be compared or passed on,
    // but must not be used as a real context, as no such object lies there.
    JSContext* GetJSCX() override { return reinterpret_cast<JSContext*>(this); }
    JSRuntime* GetJSRuntime() override { return nullptr; }
    JSObject* GetJSGlobalObj() override { return nullptr; }
    JSObject* GetJSHiddenRoot() override { return nullptr; }
    void OnScriptError(JSContext*, const char* message, JSErrorReport*) override {
        // Keeps only the message, which must not be null; the context and the report are ignored.
        iLog.Add(std::string("script.error ") + message);
    }
    CallLog& iLog;
};

// Makes recording fakes of every service, except those named in iMissing
// ("audio", "recorder", "system", "hub", "loader", "reslib", "dwr", "plugin",
// "ui", "domain", "script"), which it leaves out as a failed build would.
class RecordingFactory : public ZQXServiceFactory {
public:
    // The fakes hold references to this log, so it must not go away before they do.
    CallLog iLog;
    // Read at the moment a service is asked for, so names have to be put in before the engine
    // starts.
    std::set<std::string> iMissing;

    // Logs before it looks at iMissing, so a service left out still leaves "make hub" and a test
    // can see that it was asked for. A built one adds its own entry after that: "make hub", then
    // "hub.new 2".
    bool Makes(const std::string& what) {
        iLog.Add("make " + what);
        return iMissing.count(what) == 0;
    }
    ZQXAudioDevice* CreateAudioDevice(ZQXEngine*) override {
        return Makes("audio") ? new FakeAudioDevice(iLog) : nullptr;
    }
    ZQXAudioRecorder* CreateAudioRecorder() override {
        return Makes("recorder") ? new FakeRecorder(iLog) : nullptr;
    }
    ZQXSystem* CreateSystem(ZQXEngine* e) override {
        // The system, like the plugin below, comes from the base factory instead of a fake, so
        // only the "make" entry appears in the log.
        return Makes("system") ? ZQXServiceFactory::CreateSystem(e) : nullptr;
    }
    ZQXHttpHub* CreateHttpHub(ZQXEngine*, int workers) override {
        return Makes("hub") ? new FakeHttpHub(iLog, workers) : nullptr;
    }
    ZQXFileLoader* CreateFileLoader(ZQXHttpHub* hub, const ZQXString& cache, const ZQXString& res,
                                    const ZQXString& dod, const ZQXString& widget) override {
        return Makes("loader") ? new FakeFileLoader(iLog, hub, cache, res, dod, widget) : nullptr;
    }
    ZQXResLib* CreateResLib(ZQXEngine*, ZQXFileLoader* loader) override {
        return Makes("reslib") ? new FakeResLib(iLog, loader) : nullptr;
    }
    ZQXDWREngine* CreateDWREngine(ZQXEngine*) override {
        return Makes("dwr") ? new FakeDWREngine(iLog) : nullptr;
    }
    ZQXPlugin* CreatePlugin(ZQXEngine* e) override {
        return Makes("plugin") ? ZQXServiceFactory::CreatePlugin(e) : nullptr;
    }
    ZQXUIEnv* CreateUIEnv(ZQXEngine* e) override { return Makes("ui") ? new FakeUIEnv(iLog, e) : nullptr; }
    // Doesn't go through Makes(), so no "make domain" entry appears; a jar shows up in the log
    // only when it is loaded or released.
    ZQXDomain* CreateDomain() override { return iMissing.count("domain") ? nullptr : new FakeDomain(iLog); }
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine*) override {
        return Makes("script") ? new FakeScriptHost(iLog) : nullptr;
    }
};

// The application's message texts 0-6 are catalog confirmations.
class FakeApp : public ZQXApp {
public:
    std::map<unsigned long, std::string> iTexts;

    void* GetWindow() override { return nullptr; }
    ZQXString GetString(unsigned long id) override {
        auto it = iTexts.find(id);
        // An id without an entry gives an empty string, so a test fills in only the texts it
        // needs.
        return it == iTexts.end() ? ZQXString() : Text(it->second);
    }
    int GetOrientationMode() override { return 1; }
    int SetOrientationMode(int) override { return 0; }
    void Exit() override {}
    void ShellExec(const ZQXString&) override {}
    void SetUpdateSpeed(int) override {}
    int StartIM(ZQXIMObserver*, const ZQXPoint&, const ZQXPoint&, const ZQXString&, int, unsigned long,
                unsigned long) override {
        // The IM calls report -1, while the dialogs below return 0.
        return -1;
    }
    int StopIM(ZQXIMObserver*) override { return -1; }
    int SetTextIM(ZQXIMObserver*, const ZQXString&) override { return -1; }
    int SetPosSizeIM(ZQXIMObserver*, const ZQXPoint&, const ZQXPoint&, int) override { return -1; }
    void Alert(const ZQXString&) override {}
    int Prompt(const ZQXString&) override { return 0; }
    // The output parameters of the dialogs are unnamed and stay as the caller set them; 0 is
    // returned without any input.
    int GetText(const ZQXString&, int, unsigned long, ZQXString&) override { return 0; }
    int GetSelect(const ZQXString&, const ZQXStrings&, int, ZQXTCArray<int>&) override { return 0; }
    int GetPassword(const ZQXString&, int, ZQXString&) override { return 0; }
    int TakePhoto(const ZQXString&) override { return 0; }
    int OpenFile(const ZQXString&, const ZQXStrings&, ZQXString&) override { return 0; }
    int Progress(const ZQXString&, int) override { return 0; }
    int SendSMS(const ZQXString&, const ZQXString&) override { return 0; }
    // Returns at once, and the script object it is given is not called back.
    int Async_LineInput(const ZQXString&, const ZQXString&, const ZQXString&, long, JSObject*) override {
        return 0;
    }
    int Async_MemoInput(const ZQXString&, const ZQXString&, const ZQXString&, long, JSObject*) override {
        return 0;
    }
    int DismissAsyncBox() override { return 0; }
};

// A concrete engine: the fake application, and the events it dispatches.
class TestEngine : public ZQXGenEngine {
public:
    explicit TestEngine(ZQXServiceFactory* factory = nullptr) : ZQXGenEngine(factory) {}
    ~TestEngine() override {
        // Both calls belong in this destructor: iApp, iEvents and iOnEvent are destroyed once it
        // ends, and GetApp() would then no longer reach this class. Scripts are freed before the
        // engine.
        FreeJSEngine();
        FreeEngine();
    }

    ZQXApp* GetApp() override { return &iApp; }
    int HandleOSEvent(uint32_t type, uint32_t p1, uint32_t p2) override {
        // Stored before the callback runs, so iOnEvent finds the current event, with p1 and p2, at
        // the back of iEvents.
        iEvents.push_back({type, p1, p2});
        // An empty function would throw when called, so the callback is optional.
        if (iOnEvent) iOnEvent(type);
        return 0;
    }

    // Starts the engine over folders below base: root = base, res =
    // base/res, save = base/save, cache = base/cache, temp = base/temp.
    int Start(const std::string& base) {
        // Only puts the names together and creates no folder: base "/t" gives "/t/res", "/t/save"
        // and so on. The last argument stays empty, and the engine's own result is passed back.
        return InitEngine(Text(base), Text(base + "/res"), Text(base + "/save"), Text(base + "/cache"),
                          Text(base + "/temp"), ZQXString());
    }

    // Reads the length of the pool's item list, while QueuedLinks() reads its used counter;
    // neither changes the pool.
    int EventLinks() const { return iEventPool.iAllItems.Num(); }
    int QueuedLinks() const { return iEventPool.iUsedNum; }

    // Held by value, so a test can fill its iTexts before Start().
    FakeApp iApp;
    std::vector<ZQXOSEventItem> iEvents;
    std::function<void(uint32_t)> iOnEvent;
};
