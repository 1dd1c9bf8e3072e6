#include "ZQXGenEngine.h"
#include "ZQXScriptHost.h"
#include "ZQXServiceFactory.h"

// The script runtime lives in the script host; without one (no script
// subsystem linked in) the engine runs with no runtime at all.

int ZQXGenEngine::InitJSEngine(int bytes) {
    FreeJSEngine();
    if (!lpScriptHost) lpScriptHost = lpFactory->CreateScriptHost(this);
    if (!lpScriptHost) return 0;
    return lpScriptHost->InitJSEngine(bytes);
}

int ZQXGenEngine::FreeJSEngine() {
    return lpScriptHost ? lpScriptHost->FreeJSEngine() : 0;
}

JSContext* ZQXGenEngine::GetJSCX() {
    return lpScriptHost ? lpScriptHost->GetJSCX() : nullptr;
}

JSRuntime* ZQXGenEngine::GetJSRuntime() {
    return lpScriptHost ? lpScriptHost->GetJSRuntime() : nullptr;
}

JSObject* ZQXGenEngine::GetJSGlobalObj() {
    return lpScriptHost ? lpScriptHost->GetJSGlobalObj() : nullptr;
}

JSObject* ZQXGenEngine::GetJSHiddenRoot() {
    return lpScriptHost ? lpScriptHost->GetJSHiddenRoot() : nullptr;
}

void ZQXGenEngine::OnScriptError(JSContext* cx, const char* message, JSErrorReport* report) {
    if (lpScriptHost) lpScriptHost->OnScriptError(cx, message, report);
}
