#pragma once

struct JSContext;
struct JSRuntime;
class JSObject;
class JSErrorReport;

// The script runtime of one engine: runtime, context, global object and
// hidden root, with the engine's global functions and script classes. The
// engine makes it through its service factory on the first InitJSEngine,
// forwards its script operations to it, and deletes it with itself.
class ZQXScriptHost {
public:
    virtual ~ZQXScriptHost() = default;

    // Builds a new runtime. The engine has already freed the previous one
    // through its FreeJSEngine slot. 0.
    virtual int InitJSEngine(int bytes) = 0;
    // Cancels the services' pending work and destroys the runtime. 0.
    virtual int FreeJSEngine() = 0;
    virtual JSContext* GetJSCX() = 0;
    virtual JSRuntime* GetJSRuntime() = 0;
    virtual JSObject* GetJSGlobalObj() = 0;
    virtual JSObject* GetJSHiddenRoot() = 0;
    // Engine thread, around every frame: the frame's script work is one run
    // for the script time and memory limits.
    virtual void BeginFrame() {}
    virtual void EndFrame() {}
    // Writes a script error or warning to the debug log.
    virtual void OnScriptError(JSContext* cx, const char* message, JSErrorReport* report) = 0;
};
