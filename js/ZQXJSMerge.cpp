#include <js/Array.h>

#include "ZQXJSHelper.h"

int zqxMergeProperty(JSContext* cx, JS::HandleObject dst, JS::HandleObject src) {
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, src, &ids)) {
        zqxJSReportPending(cx);
        return 0;
    }
    JS::RootedValue v(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        JS::HandleId id = ids[i];
        if (!id.isString()) continue;   // elements and symbols are not merged
        if (!JS_GetPropertyById(cx, dst, id, &v)) {
            zqxJSReportPending(cx);
            continue;                    // unreadable: dst keeps whatever it has
        }
        if (!v.isUndefined()) continue;
        if (!JS_GetPropertyById(cx, src, id, &v) || !JS_SetPropertyById(cx, dst, id, v))
            zqxJSReportPending(cx);
    }
    return 0;
}

// Styles may name themselves (directly or through a chain); past this depth
// the walk stops instead of recursing without end.
static const int kMaxStyleDepth = 64;

static int ApplyCSS(JSContext* cx, JS::HandleObject obj, int depth) {
    JS::RootedValue style(cx);
    if (!JS_GetProperty(cx, obj, "CSS", &style)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (style.isUndefined() && !JS_GetProperty(cx, obj, "css", &style)) {
        zqxJSReportPending(cx);
        return -2;
    }
    if (!style.isObject()) return 0;
    bool ok = true;
    JS::ObjectOpResult r1, r2;
    ok = JS_DeleteProperty(cx, obj, "css", r1) && JS_DeleteProperty(cx, obj, "CSS", r2);
    if (!ok) zqxJSReportPending(cx);
    if (depth >= kMaxStyleDepth) {
        zqxJSReportError(cx, ZQXString("style chain too deep (a style that inherits itself?)"));
        return 0;
    }
    JS::RootedObject styleObj(cx, &style.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, styleObj, &isArray)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (!isArray) {
        zqxMergeProperty(cx, obj, styleObj);
        return ApplyCSS(cx, obj, depth + 1);
    }
    uint32_t n = 0;
    if (!JS::GetArrayLength(cx, styleObj, &n)) {
        zqxJSReportPending(cx);
        return 0;
    }
    JS::RootedValue item(cx);
    for (uint32_t i = 0; i < n; ++i) {
        if (!JS_GetElement(cx, styleObj, i, &item) || !JS_SetProperty(cx, obj, "css", item)) {
            zqxJSReportPending(cx);
            continue;
        }
        ApplyCSS(cx, obj, depth + 1);
    }
    return 0;
}

int zqxApplyCSS(JSContext* cx, JS::HandleObject obj) { return ApplyCSS(cx, obj, 0); }
