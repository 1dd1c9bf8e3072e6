#include "ZQXApp.h"
#include "ZQXAppContext.h"
#include "ZQXEngine.h"
#include "ZQXGenScriptHost.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXOpenURL.h"

static ZQXApp* AppOf(JSContext* cx) {
    ZQXEngine* engine = zqxJSEngine(cx);
    return engine ? engine->GetApp() : nullptr;
}

// shellExec(url): hands a string that names a URL to the application's
// opener; anything else (options, control characters, no scheme) is
// refused with a log line and never reaches it.
bool zqxJSShellExec(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXString url;
    if (!zqxJSArgStringIf(cx, args, 0, url)) return true;
    if (!zqxIsOpenableURL(url)) {
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString("shellExec refused a text that is not a URL: ") + zqxJSShownText(url));
        return true;
    }
    if (ZQXApp* app = AppOf(cx)) app->ShellExec(url);
    return true;
}

bool zqxJSExitApp(JSContext* cx, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    if (ZQXApp* app = AppOf(cx)) app->Exit();
    return true;
}

// setUpdateSpeed(letter): "f"/"h" 1 ms, "m"/"n" 33 ms, "s"/"l" 66 ms frame
// period; letters compare exactly, anything else does nothing.
bool zqxJSSetUpdateSpeed(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (args.length() < 1) return true;
    const ZQXString letter = zqxJSArgText(cx, args, 0);
    int ms = 0;
    if (letter == ZQX_T("f") || letter == ZQX_T("h"))
        ms = 1;
    else if (letter == ZQX_T("m") || letter == ZQX_T("n"))
        ms = 33;
    else if (letter == ZQX_T("s") || letter == ZQX_T("l"))
        ms = 66;
    if (!ms) return true;
    // The period is the running application's: it ends with it.
    ZQXEngine* engine = zqxJSEngine(cx);
    if (ZQXAppContext* context = engine ? engine->GetAppContext() : nullptr) context->SetUpdateSpeed(ms);
    if (ZQXApp* app = AppOf(cx)) app->SetUpdateSpeed(ms);
    return true;
}
