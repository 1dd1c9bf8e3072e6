#pragma once
#include <jsapi.h>

#include "ZQXScriptHost.h"
#include "ZQXServiceFactory.h"
#include "ZQXString.h"

class ZQXGenEngine;
class ZQXJSWatchdog;
class ZQXXMLNode;

// The engine's script runtime on SpiderMonkey 102: one context with a
// "Global" global object (the engine in its native slot), a hidden root, the
// engine's global functions, and the script classes of the services.
//
// Scripts get the modern language of SpiderMonkey 102. Forms that only
// JavaScript 1.7 had (generators without "*", "for each", E4X, Iterator())
// are not supported.
//
// The context stays inside the global's realm from InitJSEngine to
// FreeJSEngine, so every caller on the engine thread can use it directly.
class ZQXGenScriptHost : public ZQXScriptHost {
public:
    // The script classes of the services, registered in this order. Those
    // of other subsystems are hooks that their subsystems fill in (through
    // the application's service factory); empty ones are skipped.
    enum ClassSlot {
        kDialogs,
        kRandom,
        kXMLHttpRequest,
        kDWREngine,
        kPlugin,
        kAudio,
        kSystem,
        kMetaPost,
        kWidget,
        kClassSlots
    };
    typedef int (*ClassInit)(JSContext* cx, JS::HandleObject global, ZQXGenEngine* engine);

    explicit ZQXGenScriptHost(ZQXGenEngine* engine);
    // Destroys a runtime still standing (without touching the services,
    // which the engine has already freed).
    ~ZQXGenScriptHost() override;

    // bytes is the least script heap the caller wants; the heap may grow to
    // the larger of it and the script memory limit (ZQXLimits).
    int InitJSEngine(int bytes) override;
    int FreeJSEngine() override;
    JSContext* GetJSCX() override { return lpCX; }
    JSRuntime* GetJSRuntime() override;
    JSObject* GetJSGlobalObj() override;
    JSObject* GetJSHiddenRoot() override;
    void BeginFrame() override;
    void EndFrame() override;
    void OnScriptError(JSContext* cx, const char* message, JSErrorReport* report) override;

    void SetClassInit(ClassSlot slot, ClassInit init) { iClassInits[slot] = init; }

private:
    ZQXGenEngine* lpEngine;
    JSContext* lpCX = nullptr;
    JS::Realm* lpOldRealm = nullptr;
    JS::PersistentRootedObject* lpGlobal = nullptr;
    JS::PersistentRootedObject* lpHiddenRoot = nullptr;
    ClassInit iClassInits[kClassSlots];
    ZQXJSWatchdog* lpWatchdog = nullptr;
    unsigned iRuntimes = 0;     // runtimes made so far
    unsigned iFrameRuntime = 0; // the one BeginFrame entered

    void DestroyRuntime();
    int DefineGlobals(JS::HandleObject global);
};

// A service factory that adds the script host to the base factory's
// services; applications derive theirs from it.
class ZQXScriptServiceFactory : public ZQXServiceFactory {
public:
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override;
};

// The global functions, as defined on the global object.
bool zqxJSDBOut(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSGetSHACode(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSToJSON(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSFromJSON(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSParseXML(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSParseWML(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSShellExec(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSExitApp(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSSetUpdateSpeed(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSGetWidgetList(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSRemoveWidget(JSContext* cx, unsigned argc, JS::Value* vp);

// Builds the script form of one XML node on obj: "name" or "text",
// "attribute", "children" (enumerable only). 0, or -1 (reported).
int ParseXMLNode(JSContext* cx, JS::HandleObject obj, ZQXXMLNode* node);

// 1 for a widget package name that stays inside the widget folder:
// non-empty, not "." or "..", no "/", "\", "@", ":" or control characters.
int zqxIsPlainPackageName(const ZQXString& name);
