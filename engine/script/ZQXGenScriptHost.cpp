#include "ZQXGenScriptHost.h"

#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Stack.h>

#include "ZQXDWREngine.h"
#include "ZQXFileLoader.h"
#include "ZQXGenEngine.h"
#include "ZQXHttpHub.h"
#include "ZQXJSBinding.h"
#include "ZQXJSEnding.h"
#include "ZQXJSError.h"
#include "ZQXJSErrorLog.h"
#include "ZQXJSJobQueue.h"
#include "ZQXJSPlugin.h"
#include "ZQXJSPreparedContext.h"
#include "ZQXJSRandom.h"
#include "ZQXJSStaticData.h"
#include "ZQXJSWatchdog.h"
#include "ZQXLimits.h"
#include "ZQXPlugin.h"
#include "ZQXResLib.h"

namespace {

// Enumerable, read-only, permanent: every engine global.
// Stack the interpreter may use below its entry point: half the engine
// thread's stack (1 MiB, 4 MiB in a sanitizer build: PlatformMemory's
// KeepThreadStacksSmall gives every thread the process starts that). Native
// readers of nested descriptions call the interpreter at every level
// (ZQXNesting): a sanitizer build spends several times the stack per native
// frame, so its quota grows alike and the same depth stays reachable.
#if defined(__SANITIZE_ADDRESS__)
const size_t kNativeStackQuota = 2048 * 1024;
#else
const size_t kNativeStackQuota = 512 * 1024;
#endif

const unsigned kGlobalAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

int InitRandom(JSContext* cx, JS::HandleObject, ZQXGenEngine*) {
    return InitJSRandom(cx);
}

int InitPlugin(JSContext* cx, JS::HandleObject global, ZQXGenEngine* engine) {
    return ZQXJSPlugin::InitClass(cx, global, engine->GetPlugin());
}

} // namespace

ZQXGenScriptHost::ZQXGenScriptHost(ZQXGenEngine* engine) : lpEngine(engine) {
    for (ClassInit& init : iClassInits)
        init = nullptr;
    iClassInits[kRandom] = InitRandom;
    iClassInits[kPlugin] = InitPlugin;
}

ZQXGenScriptHost::~ZQXGenScriptHost() {
    DestroyRuntime();
}

int ZQXGenScriptHost::InitJSEngine(int bytes) {
    if (lpCX) FreeJSEngine();
    ZQXJSWatchdog::Limits limits;
    limits.timeSeconds =
        ZQXLimits::Number(lpEngine, ZQXLimits::kScriptTimeProperty, ZQXLimits::kScriptTimeSeconds);
    limits.memoryBytes =
        ZQXLimits::Bytes(lpEngine, ZQXLimits::kScriptMemoryProperty, ZQXLimits::kScriptMemoryMiB);
    int64_t heap = limits.memoryBytes > bytes ? limits.memoryBytes : bytes;
    if (heap > int64_t(UINT32_MAX)) heap = UINT32_MAX;
    // The engine thread may have made its context ahead (while the GL
    // context was made on the main thread).
    JSContext* cx = zqxJSNewContext(static_cast<uint32_t>(heap));
    if (!cx) return 0;
    // Deep script recursion ends in "too much recursion", not in a crash.
    JS_SetNativeStackQuota(cx, kNativeStackQuota);
    JS::RealmOptions options;
    JS::RootedObject global(
        cx, JS_NewGlobalObject(cx, &zqxJSGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) {
        JS_DestroyContext(cx);
        return 0;
    }
    lpCX = cx;
    lpOldRealm = JS::EnterRealm(cx, global);
    lpGlobal = new JS::PersistentRootedObject(cx, global);
    zqxJSSetNative(global, static_cast<ZQXEngine*>(lpEngine));
    zqxJSInstallWarningReporter(cx);
    ZQXJSJobQueue::Install(cx);
    lpWatchdog = new ZQXJSWatchdog(cx, limits);
    ++iRuntimes;
    lpHiddenRoot = new JS::PersistentRootedObject(cx, JS_NewPlainObject(cx));

    DefineGlobals(global);
    for (ClassInit init : iClassInits)
        if (init && init(cx, global, lpEngine) != 0) zqxJSReportPending(cx);
    if (ZQXPlugin* plugins = lpEngine->GetPlugin()) plugins->AutoLoad();
    return 0;
}

int ZQXGenScriptHost::DefineGlobals(JS::HandleObject global) {
    JSContext* cx = lpCX;
    JS::RootedObject zqxEngine(cx, JS_NewPlainObject(cx));
    if (!zqxEngine || !JS_DefineProperty(cx, global, "zqxEngine", zqxEngine, kGlobalAttrs))
        return zqxJSReportPending(cx), -1;
    const struct {
        const char* name;
        JSNative native;
    } first[] =
        {
            {"DBOut", zqxJSDBOut},        {"getSHACode", zqxJSGetSHACode}, {"toJASON", zqxJSToJSON},
            {"fromJASON", zqxJSFromJSON}, {"toJSON", zqxJSToJSON},         {"fromJSON", zqxJSFromJSON},
            {"exitApp", zqxJSExitApp},    {"parseWML", zqxJSParseWML},     {"parseXML", zqxJSParseXML},
        },
      second[] = {
          {"shellExec", zqxJSShellExec},
          {"setUpdateSpeed", zqxJSSetUpdateSpeed},
          {"getWidgetList", zqxJSGetWidgetList},
          {"removeWidget", zqxJSRemoveWidget},
      };
    for (const auto& f : first)
        if (!JS_DefineFunction(cx, global, f.name, f.native, 0, kGlobalAttrs))
            return zqxJSReportPending(cx), -1;
    if (!JS_DefineProperty(cx, global, "window", global, kGlobalAttrs)) return zqxJSReportPending(cx), -1;
    for (const auto& f : second)
        if (!JS_DefineFunction(cx, global, f.name, f.native, 0, kGlobalAttrs))
            return zqxJSReportPending(cx), -1;
    return 0;
}

int ZQXGenScriptHost::FreeJSEngine() {
    // Nothing may call back into the runtime that is about to go.
    if (ZQXHttpHub* hub = lpEngine->GetHttpHub()) hub->Cancel();
    if (ZQXDWREngine* dwr = lpEngine->GetDWREngine()) dwr->Reset();
    if (ZQXFileLoader* loader = lpEngine->GetFileLoader()) {
        loader->Cancel();
        loader->CloseAppCache();
    }
    if (ZQXResLib* res = lpEngine->GetResLib()) res->Clear();
    DestroyRuntime();
    return 0;
}

// Every field goes back to null, so no caller ever sees a stale global,
// hidden root or context after a failed or finished runtime.
void ZQXGenScriptHost::DestroyRuntime() {
    if (!lpCX) return;
    delete lpWatchdog;
    lpWatchdog = nullptr;
    delete lpHiddenRoot;
    lpHiddenRoot = nullptr;
    delete lpGlobal;
    lpGlobal = nullptr;
    JS::LeaveRealm(lpCX, lpOldRealm);
    lpOldRealm = nullptr;
    ZQXJSJobQueue::Remove(lpCX);
    ZQXJSEnding::End(lpCX);
    zqxJSEndErrorLog(lpCX);
    JS_DestroyContext(lpCX);
    lpCX = nullptr;
}

JSRuntime* ZQXGenScriptHost::GetJSRuntime() {
    return lpCX ? JS_GetRuntime(lpCX) : nullptr;
}

JSObject* ZQXGenScriptHost::GetJSGlobalObj() {
    return lpGlobal ? lpGlobal->get() : nullptr;
}

JSObject* ZQXGenScriptHost::GetJSHiddenRoot() {
    return lpHiddenRoot ? lpHiddenRoot->get() : nullptr;
}

void ZQXGenScriptHost::BeginFrame() {
    if (lpWatchdog) lpWatchdog->Enter();
    iFrameRuntime = iRuntimes;
}

// A frame that switched applications made a new runtime (and watchdog).
// Promise jobs queued where no script entry ran them (a getter a reader
// called) run before the frame ends.
void ZQXGenScriptHost::EndFrame() {
    if (lpCX) ZQXJSJobQueue::RunPending(lpCX);
    if (lpWatchdog && iFrameRuntime == iRuntimes) lpWatchdog->Leave();
}

void ZQXGenScriptHost::OnScriptError(JSContext* cx, const char* message, JSErrorReport* report) {
    zqxJSWriteErrorReport(cx, message, report);
}

ZQXScriptHost* ZQXScriptServiceFactory::CreateScriptHost(ZQXGenEngine* engine) {
    return new ZQXGenScriptHost(engine);
}
