#include <js/Array.h>
#include <js/Conversions.h>

#include <vector>

#include "ZQXDebug.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXUIItem.h"
#include "ZQXUIPage.h"
#include "ZQXUIValue.h"

int ZQXUIItem::ApplyFrom(JS::HandleObject obj) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !obj) return 0;
    ZQXRef<ZQXUIItem> hold = zqxProtect(this); // attribute effects may run script
    ApplyCSS(cx, obj);
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, obj, &ids)) {
        zqxJSReportPending(cx);
        return 0;
    }
    const size_t n = ids.length();
    std::vector<char> taken(n, 0);
    std::vector<ZQXString> keys(n);
    JS::RootedValue idv(cx), v(cx);
    for (size_t i = 0; i < n; ++i) {
        if (!ids[i].isString() && !ids[i].isInt()) {
            taken[i] = 1; // symbols are neither attributes nor copied
            continue;
        }
        JS_IdToValue(cx, ids[i], &idv);
        keys[i] = zqxUIText(cx, idv).ToLowerCase();
    }
    const int passes = GetAttrApplyPass();
    for (int pass = 0; pass < passes; ++pass)
        for (size_t i = 0; i < n; ++i) {
            if (taken[i]) continue;
            if (!JS_GetPropertyById(cx, obj, ids[i], &v)) {
                zqxJSReportPending(cx);
                continue;
            }
            if (ApplyAttr(keys[i], v, pass)) taken[i] = 1;
        }
    JS::RootedObject self(cx, GetJSObject(1));
    if (self)
        for (size_t i = 0; i < n; ++i) {
            if (taken[i]) continue;
            if (!JS_GetPropertyById(cx, obj, ids[i], &v) || !JS_SetPropertyById(cx, self, ids[i], v))
                zqxJSReportPending(cx);
        }
    return 0;
}

int ZQXUIItem::ApplyCSS(JSContext* cx, JS::HandleObject obj) {
    ZQXStrings applied;
    return ApplyCSSChain(cx, obj, applied, 0);
}

// A style may name further styles; a name already applied in this chain is
// skipped, and chains of style objects stop at a fixed depth, so a style
// that names itself (directly or round a cycle) cannot recurse for ever.
int ZQXUIItem::ApplyCSSChain(JSContext* cx, JS::HandleObject obj, ZQXStrings& applied, int depth) {
    JS::RootedValue style(cx);
    if (!JS_GetProperty(cx, obj, "CSS", &style)) {
        zqxJSReportPending(cx);
        return -1;
    }
    if (style.isUndefined() && !JS_GetProperty(cx, obj, "css", &style)) {
        zqxJSReportPending(cx);
        return -2;
    }
    if (!style.isString() && !style.isObject()) return 0;
    JS::ObjectOpResult r1, r2;
    if (!JS_DeleteProperty(cx, obj, "CSS", r1) || !JS_DeleteProperty(cx, obj, "css", r2))
        zqxJSReportPending(cx);
    if (depth >= ZQXGenUIEnv::kMaxStyleDepth) {
        ZQX_DPF(5, "Style chain deeper than %d: the rest is not applied", ZQXGenUIEnv::kMaxStyleDepth);
        return 0;
    }
    if (style.isString()) {
        const ZQXString name = zqxUIText(cx, style);
        for (int i = 0; i < applied.Num(); ++i)
            if (applied[i] == name) {
                ZQX_DPF(5, "Style %s names itself through its chain: not applied again", name);
                return 0;
            }
        applied.AddItem(name);
        ZQXUIPage* page = GetPage();
        JS::RootedObject styleObj(cx, page ? page->GetCSSObject(name) : nullptr);
        if (styleObj) zqxMergeProperty(cx, obj, styleObj);
        return ApplyCSSChain(cx, obj, applied, depth + 1);
    }
    JS::RootedObject styleObj(cx, &style.toObject());
    bool isArray = false;
    if (!JS::IsArrayObject(cx, styleObj, &isArray)) {
        zqxJSReportPending(cx);
        return 0;
    }
    if (!isArray) {
        zqxMergeProperty(cx, obj, styleObj);
        return ApplyCSSChain(cx, obj, applied, depth + 1);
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
        ApplyCSSChain(cx, obj, applied, depth + 1);
    }
    return 0;
}
