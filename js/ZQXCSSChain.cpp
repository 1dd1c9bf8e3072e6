#include "ZQXCSSChain.h"

#include <js/Array.h>

#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXNesting.h"

namespace {

// The style key of obj ("CSS", else "css"): 0 with style set, -1 / -2 when
// reading "CSS" / "css" failed.
int StyleOf(JSContext* cx, JS::HandleObject obj, JS::MutableHandleValue style) {
    if (!JS_GetProperty(cx, obj, "CSS", style)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (style.isUndefined() && !JS_GetProperty(cx, obj, "css", style)) {
        zqxJSReportPending(cx);
        return -2;
    }
    return 0;
}

// Takes the style keys off obj, so a styled description keeps none. A
// frozen one keeps them: its style was read once and is not read again.
void DropStyleKeys(JSContext* cx, JS::HandleObject obj) {
    JS::ObjectOpResult r1, r2;
    if (!JS_DeleteProperty(cx, obj, "CSS", r1) || !JS_DeleteProperty(cx, obj, "css", r2))
        zqxJSReportPending(cx);
}

} // namespace

int ZQXCSSChain::Apply(JSContext* cx, JS::HandleObject obj, int depth) {
    // Shared style arrays ([s, s] nested) name exponentially many styles:
    // each one merged counts against the call's total, like an item.
    ZQXNesting::Read read;
    JS::RootedValue style(cx);
    if (zqxJSReadStopped(cx)) return 0; // the script run that asked was stopped
    if (const int r = StyleOf(cx, obj, &style)) return r;
    if (!(style.isString() && TakesNames()) && !style.isObject()) return 0;
    DropStyleKeys(cx, obj);
    Follow(cx, obj, style, depth);
    return 0;
}

// The chain is carried in its values, never written into obj: a
// description that cannot be changed is styled (or left as it is) once,
// not walked again and again.
void ZQXCSSChain::Follow(JSContext* cx, JS::HandleObject obj, JS::HandleValue style, int depth) {
    const bool named = style.isString() && TakesNames();
    if ((!named && !style.isObject()) || zqxJSReadStopped(cx) || !ZQXNesting::Take("css")) return;
    if (depth >= iMaxDepth) {
        TooDeep(cx);
        return;
    }
    JS::RootedObject styleObj(cx);
    bool isArray = false;
    if (named) {
        styleObj = Named(cx, style);
    } else {
        styleObj = &style.toObject();
        if (!JS::IsArrayObject(cx, styleObj, &isArray)) {
            zqxJSReportPending(cx);
            return;
        }
    }
    if (isArray) {
        zqxJSEachElement(cx, styleObj, {"css", ZQXNesting::kMostItems}, [&](uint32_t, JS::HandleValue item) {
            Follow(cx, obj, item, depth + 1);
            return true;
        });
        return;
    }
    if (!styleObj) return;
    // Keys obj already has win; the merged style's own chain comes next.
    zqxMergeDescription(cx, obj, styleObj);
    JS::RootedValue next(cx);
    if (StyleOf(cx, styleObj, &next) != 0) return;
    DropStyleKeys(cx, obj);
    Follow(cx, obj, next, depth + 1);
}
