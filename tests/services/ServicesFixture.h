#pragma once
// An engine with the network services, the script services and recording
// stand-ins for the UI environment and the resource library, over folders
// in a temporary directory.
#include <gtest/gtest.h>

#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ScriptEval.h"
#include "TempDir.h"
#include "ZQXDWRServiceFactory.h"
#include "ZQXDownloadItem.h"
#include "ZQXGenScriptHost.h"
#include "ZQXGenUIEnv.h"
#include "ZQXHeadlessApp.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXLogCapture.h"
#include "ZQXResLib.h"
#include "ZQXScriptServices.h"
#include "ZQXUIEnv.h"

inline std::string Utf8(const ZQXString& s) {
    // Three bytes per unit is enough for UTF-16 text, where a surrogate pair takes four bytes for
    // two units. The extra one leaves room for a terminator and keeps the buffer non-empty for
    // empty text.
    std::vector<char> buf(static_cast<size_t>(s.Len()) * 3 + 1);
    int n = s.ToText8(buf.data(), 0);
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

// Every call the stand-ins saw, in order.
struct CallLog {
    std::vector<std::string> iCalls;
    void Add(const std::string& c) { iCalls.push_back(c); }
    // Puts ";" between entries only, so "ad.init" followed by "ad.hide" reads "ad.init;ad.hide",
    // and an empty log gives an empty string.
    std::string Joined() const {
        std::string all;
        for (const std::string& c : iCalls)
            all += (all.empty() ? "" : ";") + c;
        return all;
    }
};

// Downloads as the UI environment's download system would see them: each
// call recorded; each batch an item with a plain script object, ended
// before the runtime goes.
class RecordingDownloads : public ZQXDownloadSystem {
public:
    RecordingDownloads(CallLog& log, ZQXEngine* engine) : iLog(log), lpEngine(engine) {}
    ~RecordingDownloads() { Clear(); }
    // One address u, one target t, a function as callback and a this object are logged as
    // "download u -> t cb this". Nothing is fetched, and the callback is described but not called.
    ZQXDownloadItem* NewDownload(ZQXStrings& urls, ZQXStrings& targets, long callback, JSObject* thisObj) override {
        std::string text = "download";
        for (int i = 0; i < urls.Num(); ++i)
            text += " " + Utf8(urls[i]);
        text += " ->";
        for (int i = 0; i < targets.Num(); ++i)
            text += " " + Utf8(targets[i]);
        // The callback arrives as the raw bits of a JS::Value carried in a long, so it has to be
        // turned back into a value before its type can be asked.
        JS::Value cb = JS::Value::fromRawBits(static_cast<uint64_t>(callback));
        text += cb.isObject() ? " cb" : cb.isNull() ? " null" : " other";
        text += thisObj ? " this" : "";
        iLog.Add(text);
        auto* item = new ZQXDownloadItem(nullptr, nullptr);
        item->iJSObject.Set(lpEngine->GetJSCX(), JS_NewPlainObject(lpEngine->GetJSCX()));
        iItems.push_back(item);
        return item;
    }
    // Emptying the list makes a second call harmless: after FreeApp has cleared it, the destructor
    // finds nothing left to end.
    void Clear() {
        for (ZQXDownloadItem* item : iItems)
            item->End();
        iItems.clear();
    }

private:
    CallLog& iLog;
    ZQXEngine* lpEngine;
    std::vector<ZQXDownloadItem*> iItems;
};

class FakeUIEnv : public ZQXUIEnv {
public:
    // iDownloads is built from the parameters, not from iLog and lpEngine, because it is declared
    // before them and members are initialised in order of declaration.
    FakeUIEnv(CallLog& log, ZQXEngine* engine) : iDownloads(log, engine), iLog(log), lpEngine(engine) {
        engine->SetUIEnv(this);
    }
    int LoadApp(const ZQXString&, int, int, int) override { return 0; }
    // Ends the downloads here instead of leaving them to the destructor, so that their script
    // objects can be let go while the runtime still exists.
    int FreeApp() override {
        iDownloads.Clear();
        return 0;
    }
    int Update() override { return 0; }
    int Draw(ZQXCanvas*) override { return 0; }
    int OnMouseDown(int, int, int, int) override { return 0; }
    int OnMouseMove(int, int, int, int) override { return 0; }
    int OnMouseUp(int, int, int, int) override { return 0; }
    int OnKeyDown(int, int) override { return 0; }
    int OnKeyRepeat(int, int) override { return 0; }
    int OnKeyUp(int, int) override { return 0; }
    void SetScreenPos(const ZQXPoint&) override {}
    void SetScreenSize(const ZQXPoint&) override {}
    int GetScreenWidth() override { return iWidth; }
    void SetMirror(int m) override { iMirror = m; }
    int GetMirror() override { return iMirror; }
    void SetDownloadAni(const ZQXString&) override {}
    JSContext* GetJSCX() override { return lpEngine->GetJSCX(); }
    ZQXString SnapShotItem(ZQXUIItem* item) override {
        iLog.Add(item ? "snapshot item" : "snapshot none");
        return ZQXString();
    }
    void FadeImage(const ZQXString& url, unsigned long flags, unsigned long ms) override {
        iLog.Add("fade " + Utf8(url) + " " + std::to_string(flags) + " " + std::to_string(ms));
    }
    int LoadCutomFont(int slot, const ZQXString& name, int first, unsigned long face, unsigned long style,
                      int size) override {
        iLog.Add("font " + std::to_string(slot) + " " + Utf8(name) + " " + std::to_string(first) + " " +
                 std::to_string(face) + " " + std::to_string(style) + " " + std::to_string(size));
        iFonts[slot] = name;
        return 0;
    }
    // Looks up with find so that asking for an unknown slot gives null and adds no entry. The
    // pointer leads into the map and stays valid while other slots are loaded; loading the same
    // slot again changes the text behind it.
    ZQXString* GetCutomFont(int slot) override {
        auto it = iFonts.find(slot);
        return it == iFonts.end() ? nullptr : &it->second;
    }
    ZQXDownloadSystem* GetDownloadSystem() override { return &iDownloads; }
    bool IsRootPage(JSObject*) override { return false; }

    int iWidth = 320;
    int iMirror = 0;
    std::map<int, ZQXString> iFonts;
    RecordingDownloads iDownloads;

private:
    CallLog& iLog;
    ZQXEngine* lpEngine;
};

class RecordingStub : public ZQXResStub {
public:
    int Cancel(ZQXResListener*, unsigned long) override { return 0; }
    void Free() override {}
    // Deletes the stub itself, so a stub has to be created with new, as LoadRes does.
    void Releasei() override { delete this; }
};

class RecordingResLib : public ZQXResLib {
public:
    explicit RecordingResLib(CallLog& log) : iLog(log) {}
    // The map holds one entry per name, so each stub is released once here, however often its name
    // was loaded.
    ~RecordingResLib() override {
        for (auto& s : iStubs)
            s.second->Release();
    }
    int Update() override { return 0; }
    int Clear() override { return 0; }
    ZQXResStub* FindRes(const ZQXString& name) override {
        auto it = iStubs.find(Utf8(name));
        return it == iStubs.end() ? nullptr : it->second;
    }
    // Logs each request, even for a name already loaded: "a.png" without a listener and with 1, 2,
    // 3, 4 becomes "load a.png 1 2 3 4". The listener is only noted, not called.
    ZQXResStub* LoadRes(const ZQXString& name, ZQXResListener* l, unsigned long a, unsigned long b, int c,
                        unsigned long d) override {
        iLog.Add("load " + Utf8(name) + " " + (l ? "listener " : "") + std::to_string(a) + " " +
                 std::to_string(b) + " " + std::to_string(c) + " " + std::to_string(d));
        // A reference into the map: a new name first gets a null entry, which the next line fills,
        // and a known name yields the stub made earlier.
        ZQXResStub*& stub = iStubs[Utf8(name)];
        if (!stub) stub = new RecordingStub();
        stub->sName = name;
        return stub;
    }
    int LockRes(ZQXResStub* s) override {
        // A null stub is refused before its name is read, and leaves no line in the log.
        if (!s) return -1;
        iLog.Add("lock " + Utf8(s->sName));
        return 0;
    }
    int UnlockRes(ZQXResStub* s) override {
        if (!s) return -1;
        iLog.Add("unlock " + Utf8(s->sName));
        return 0;
    }

private:
    CallLog& iLog;
    std::map<std::string, ZQXResStub*> iStubs;
};

class ServicesFactory : public ZQXDWRServiceFactory {
public:
    explicit ServicesFactory(CallLog& log) : iLog(log) {}
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override {
        // The base factory builds the host and the script services are added before the engine
        // receives it. The cast requires that the base factory makes a ZQXGenScriptHost.
        ZQXScriptHost* host = ZQXDWRServiceFactory::CreateScriptHost(engine);
        zqxInstallScriptServices(static_cast<ZQXGenScriptHost*>(host));
        return host;
    }
    ZQXUIEnv* CreateUIEnv(ZQXEngine* engine) override {
        // iRealUI wins over iWithUI. Both are read when the engine asks for its UI environment, so
        // a test has to set them before that.
        if (iRealUI) return new ZQXGenUIEnv(engine);
        return iWithUI ? new FakeUIEnv(iLog, engine) : nullptr;
    }
    ZQXResLib* CreateResLib(ZQXEngine*, ZQXFileLoader*) override { return new RecordingResLib(iLog); }
    bool iWithUI = true;
    bool iRealUI = false;

private:
    CallLog& iLog;
};

// An application whose file dialogs succeed: photos and chosen files are
// written where asked, the selection and input boxes are recorded.
class ScriptedApp : public ZQXHeadlessApp {
public:
    explicit ScriptedApp(CallLog& log) : iLog(log) {}
    int TakePhoto(const ZQXString& path) override {
        // Logs just the first five characters of the file name, so an expected log need not know
        // the rest. The call is logged even when iAccept is 0, but then no file is written.
        iLog.Add("photo " + Utf8(path.GetFileName()).substr(0, 5));
        if (!iAccept) return 0;
        std::ofstream(Utf8(path), std::ios::binary) << "jpeg!";
        return 1;
    }
    int OpenFile(const ZQXString& title, const ZQXStrings& filters, ZQXString& path) override {
        std::string text = "open " + Utf8(title);
        for (int i = 0; i < filters.Num(); ++i)
            text += " " + Utf8(filters[i]);
        iLog.Add(text);
        // The path is filled in even when the dialog is refused, so the caller has to go by the
        // return value.
        path = ZQXString(iChosen.c_str());
        return iAccept ? 1 : 0;
    }
    int Progress(const ZQXString& text, int ms) override {
        iLog.Add("progress " + Utf8(text) + " " + std::to_string(ms));
        return iAccept ? 1 : 0;
    }
    // The choice is reported through selected, to which the entries of iSelected are appended;
    // iAccept plays no part and the result is 0 either way.
    int GetSelect(const ZQXString& title, const ZQXStrings& items, int mode, ZQXTCArray<int>& selected) override {
        std::string text = "select " + Utf8(title) + " " + std::to_string(mode);
        for (int i = 0; i < items.Num(); ++i)
            text += " " + Utf8(items[i]);
        iLog.Add(text);
        for (int i : iSelected)
            selected.AddItem(i);
        return 0;
    }
    int Async_LineInput(const ZQXString& t, const ZQXString& b1, const ZQXString& b2, long cb,
                        JSObject* thisObj) override {
        return Async("line", t, b1, b2, cb, thisObj);
    }
    int Async_MemoInput(const ZQXString& t, const ZQXString& b1, const ZQXString& b2, long cb,
                        JSObject* thisObj) override {
        return Async("memo", t, b1, b2, cb, thisObj);
    }
    int DismissAsyncBox() override {
        iLog.Add("dismiss");
        return 4;
    }
    int iAccept = 1;
    std::string iChosen;
    std::vector<int> iSelected;

private:
    // Both input boxes come through here. A line box with texts T, A and B, a function as callback
    // and a this object is logged as "line T|A|B|object|this". The callback is neither called nor
    // kept, and the fixed result 3 differs from the 4 of DismissAsyncBox, so the two can be told
    // apart.
    int Async(const char* kind, const ZQXString& t, const ZQXString& b1, const ZQXString& b2, long cb,
              JSObject* thisObj) {
        JS::Value v = JS::Value::fromRawBits(static_cast<uint64_t>(cb));
        iLog.Add(std::string(kind) + " " + Utf8(t) + "|" + Utf8(b1) + "|" + Utf8(b2) + "|" +
                 (v.isObject() ? "object" : v.isUndefined() ? "undefined" : "other") + (thisObj ? "|this" : ""));
        return 3;
    }
    CallLog& iLog;
};

// The headless engine, with the ad and position hooks recorded.
class RecordingEngine : public ZQXHeadlessEngine {
public:
    RecordingEngine(ZQXServiceFactory* f, ZQXHeadlessApp* a, CallLog& log) : ZQXHeadlessEngine(f, a), iLog(log) {}
    int InitAd() override {
        iLog.Add("ad.init");
        return 7;
    }
    int ShowAd(int p) override {
        iLog.Add("ad.show " + std::to_string(p));
        return 0;
    }
    int HideAd() override {
        iLog.Add("ad.hide");
        return 5;
    }
    int GetPositionInfo(ZQXPostionInfo& info) override {
        if (!iPosition) return -1;
        info = *iPosition;
        return 0;
    }
    // Not owned: the test keeps the position alive while it is set. As long as this is null,
    // GetPositionInfo fails with -1 and leaves info untouched.
    const ZQXPostionInfo* iPosition = nullptr;

private:
    CallLog& iLog;
};

// The order of the members matters: calls comes before factory and app, which keep references to
// it, and engine comes after all three, so it is destroyed before them.
class ServicesFixture : public ::testing::Test {
protected:
    TempDir dir;
    LogCapture log;
    CallLog calls;
    ServicesFactory factory{calls};
    ScriptedApp app{calls};
    std::unique_ptr<RecordingEngine> engine;
    JSContext* cx = nullptr;

    std::string Save() { return dir / "save"; }
    std::string Temp() { return dir / "temp"; }
    std::string Res() { return dir / "res"; }

    void SetUp() override {
        // A parent has to come before its subfolder, since mkdir creates one level at a time.
        for (const char* sub : {"res", "res/uwp", "save", "cache", "temp", "Plugin"})
            mkdir((dir / sub).c_str(), 0700);
        StartEngine();
    }
    void TearDown() override { StopEngine(); }
    // The folders are left as they are, so StopEngine followed by StartEngine gives a fresh engine
    // over the files of the previous one. Call StopEngine first, because replacing the pointer
    // alone would skip FreeEngine and FreeJSEngine. A failed ASSERT leaves only this function, not
    // the test that called it.
    void StartEngine() {
        engine.reset(new RecordingEngine(&factory, &app, calls));
        ASSERT_EQ(0, engine->InitEngine(ZQXString(dir.Path().c_str()), ZQXString(Res().c_str()),
                                        ZQXString(Save().c_str()), ZQXString((dir / "cache").c_str()),
                                        ZQXString(Temp().c_str()), ZQXString()));
        Restart();
    }
    // FreeEngine runs first, while the script runtime still exists, and FreeJSEngine after it. A
    // test may call this itself; TearDown then finds no engine and returns at once.
    void StopEngine() {
        if (!engine) return;
        engine->FreeEngine();
        engine->FreeJSEngine();
        engine.reset();
        cx = nullptr;
    }
    // A new script runtime on the same engine.
    void Restart() {
        ASSERT_EQ(0, engine->InitJSEngine(4194304));
        // The context belongs to the runtime, so it is fetched again after each start, and values
        // obtained through the earlier one must not be used any more.
        cx = engine->GetJSCX();
        ASSERT_NE(nullptr, cx);
    }
    // Valid only while the factory makes a FakeUIEnv: with iRealUI set the cast would be wrong,
    // and with iWithUI off there is no such object to use.
    FakeUIEnv* UI() { return static_cast<FakeUIEnv*>(engine->GetUIEnv()); }

    // Evaluates script text into v; false (reported) when it threw.
    bool Eval(const std::string& text, JS::MutableHandleValue v) { return zqxTestEvaluate(cx, text, v); }
    // The result as literal text: strings quoted, arrays and enumerable
    // properties in order, null and undefined spelt out.
    std::string Run(const std::string& text) {
        // Rooted because evaluating and calling show can collect garbage, which may move or free
        // the result while it is still needed.
        JS::RootedValue v(cx), show(cx), out(cx);
        if (!Eval(text, &v)) return "<error>";
        // The parentheses make this a function expression, so it can call itself by name without
        // leaving a global "show" behind for the script under test. For example, ({a: [1, 'x']})
        // comes back as {a: [1, "x"]}, while numbers, booleans and functions go through String.
        if (!Eval("(function show(v) { if (v === undefined) return 'undefined';"
                  "if (v === null) return 'null'; if (typeof v == 'string') return JSON.stringify(v);"
                  "if (typeof v != 'object') return String(v);"
                  "if (Array.isArray(v)) return '[' + v.map(show).join(', ') + ']';"
                  "return '{' + Object.keys(v).map(function(k) { return k + ': ' + show(v[k]); }).join(', ') + '}'; })",
                  &show))
            return "<error>";
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        if (zqxJSCall(cx, global, show, JS::HandleValueArray(v), &out) != 0 || !out.isString()) return "<error>";
        ZQXString textOut;
        zqxJSStringToText(cx, out.toString(), textOut);
        return Utf8(textOut);
    }
};
