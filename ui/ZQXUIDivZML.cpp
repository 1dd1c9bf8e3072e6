#include <js/CompilationAndEvaluation.h>
#include <js/SourceText.h>

#include "ZQXDebug.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSWatchdog.h"
#include "ZQXUIDiv.h"

// Inner ZML is a script expression (a description object or an array of
// them), evaluated in the global scope under the name "Page_Body_ZML".
int ZQXUIDiv::EvaluateZML(const ZQXString& text, JS::MutableHandleValue out) {
    out.setUndefined();
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return -1;
    ZQXString script(ZQX_T("var __pagecode="));
    script += text;
    script += ZQX_T(";\n__pagecode;");
    ZQXJSRun run(cx);
    JS::CompileOptions options(cx);
    options.setFileAndLine("Page_Body_ZML", 0);
    JS::SourceText<char16_t> source;
    if (!source.init(cx, reinterpret_cast<const char16_t*>(*script), script.Len(),
                     JS::SourceOwnership::Borrowed)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (!JS::Evaluate(cx, options, source, out)) {
        zqxJSReportPending(cx);
        out.setUndefined();
        return -1;
    }
    return 0;
}

int ZQXUIDiv::SetInnerZML(const ZQXString& text) {
    ZQX_DPF(5, "setInnerZML:\n%s", text);
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return 0;
    ++iRefCount;
    JS::RootedValue result(cx);
    if (EvaluateZML(text, &result) == 0 && result.isObject()) {
        JS::RootedObject arr(cx, &result.toObject());
        SetInnerItems(arr, 0);
    }
    Release();
    return 0;
}

int ZQXUIDiv::ApplyZML(const ZQXString& text) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return 0;
    ++iRefCount;
    JS::RootedValue result(cx);
    int r = 0;
    if (EvaluateZML(text, &result) == 0 && result.isObject()) {
        JS::RootedObject obj(cx, &result.toObject());
        RemoveAllChildren();
        r = Reset(obj);
    }
    Release();
    return r;
}
