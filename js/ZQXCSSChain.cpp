#include "ZQXCSSChain.h"

#include <js/Array.h>

#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"

int ZQXCSSChain::Apply(JSContext* cx, JS::HandleObject obj, int depth) {
    // Shared style arrays ([s, s] nested) name exponentially many styles:
    // each one merged counts against the call's total, like an item.
    ZQXNesting::Read read;
    JS::RootedValue style(cx);
    if (zqxJSReadStopped(cx)) return 0; // the script run that asked was stopped
    if (!JS_GetProperty(cx, obj, "CSS", &style)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (style.isUndefined() && !JS_GetProperty(cx, obj, "css", &style)) {
        zqxJSReportPending(cx);
        return -2;
    }
    const bool named = style.isString() && TakesNames();
    if (!named && !style.isObject()) return 0;
    if (!ZQXNesting::Take("css")) return 0;
    // Taken off first, so the merged style's own "css" is what comes next.
    JS::ObjectOpResult r1, r2;
    if (!JS_DeleteProperty(cx, obj, "CSS", r1) || !JS_DeleteProperty(cx, obj, "css", r2))
        zqxJSReportPending(cx);
    if (depth >= iMaxDepth) {
        TooDeep(cx);
        return 0;
    }
    JS::RootedObject styleObj(cx);
    bool isArray = false;
    if (named) {
        styleObj = Named(cx, style);
    } else {
        styleObj = &style.toObject();
        if (!JS::IsArrayObject(cx, styleObj, &isArray)) {
            zqxJSReportPending(cx);
            return 0;
        }
    }
    if (!isArray) {
        if (styleObj) zqxMergeProperty(cx, obj, styleObj);
        return Apply(cx, obj, depth + 1);
    }
    zqxJSEachElement(cx, styleObj, {"css", ZQXNesting::kMostItems}, [&](uint32_t, JS::HandleValue item) {
        if (JS_SetProperty(cx, obj, "css", item))
            Apply(cx, obj, depth + 1);
        else
            zqxJSReportPending(cx);
        return true;
    });
    return 0;
}
