#include "ZQXDebug.h"
#include "ZQXGenUIEnv.h"
#include "ZQXRef.h"
#include "ZQXUIDiv.h"

// Inner ZML is a script expression (a description object or an array of
// them), evaluated in the global scope under the name "Page_Body_ZML".
int ZQXUIDiv::EvaluateZML(const ZQXString& text, JS::MutableHandleValue out) {
    out.setUndefined();
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return -1;
    // Nothing to describe (a call given nothing, or blanks): nothing is
    // evaluated, so nothing changes and no error names the engine's wrapper.
    bool blank = true;
    for (int i = 0; blank && i < text.Len(); ++i) {
        const unsigned short c = *text(i);
        blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }
    if (blank) return 0;
    ZQXString script(ZQX_T("var __pagecode="));
    script += text;
    script += ZQX_T(";\n__pagecode;");
    JS::RootedObject global(cx, lpEnv->GetJSGlobalObj());
    return zqxJSEvaluate(cx, global, script, "Page_Body_ZML", 1, out);
}

int ZQXUIDiv::SetInnerZML(const ZQXString& text) {
    ZQX_DPF(5, "setInnerZML:\n%s", text);
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return 0;
    ZQXRef<ZQXUIDiv> hold = zqxProtect(this); // the ZML's script may drop the division
    JS::RootedValue result(cx);
    if (EvaluateZML(text, &result) == 0 && result.isObject()) {
        JS::RootedObject arr(cx, &result.toObject());
        SetInnerItems(arr, 0);
    }
    return 0;
}

int ZQXUIDiv::ApplyZML(const ZQXString& text) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return 0;
    ZQXRef<ZQXUIDiv> hold = zqxProtect(this); // the ZML's script may drop the division
    JS::RootedValue result(cx);
    int r = 0;
    if (EvaluateZML(text, &result) == 0 && result.isObject()) {
        JS::RootedObject obj(cx, &result.toObject());
        RemoveAllChildren();
        r = Reset(obj);
    }
    return r;
}
