#include "ZQXCSSChain.h"
#include "ZQXJSCatchableRead.h"
#include "ZQXJSDescriptionKeys.h"
#include "ZQXJSHelper.h"

namespace {

// ids: a rooted vector of src's keys.
template <class Ids>
void MergeKeys(JSContext* cx, JS::HandleObject dst, JS::HandleObject src, const Ids& ids) {
    JS::RootedValue v(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        if (zqxJSReadStopped(cx)) break; // the script run that asked was stopped
        JS::HandleId id = ids[i];
        if (!id.isString()) continue; // elements and symbols are not merged
        if (!JS_GetPropertyById(cx, dst, id, &v)) {
            zqxJSReportPending(cx);
            continue; // unreadable: dst keeps whatever it has
        }
        if (!v.isUndefined()) continue;
        if (!JS_GetPropertyById(cx, src, id, &v) || !JS_SetPropertyById(cx, dst, id, v))
            zqxJSReportPending(cx);
    }
}

} // namespace

int zqxMergeProperty(JSContext* cx, JS::HandleObject dst, JS::HandleObject src) {
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, src, &ids)) {
        zqxJSReportPending(cx);
        return 0;
    }
    MergeKeys(cx, dst, src, ids);
    return 0;
}

int zqxMergeDescription(JSContext* cx, JS::HandleObject dst, JS::HandleObject src) {
    JS::RootedIdVector ids(cx);
    if (!zqxJSDescriptionKeys(cx, src, &ids)) {
        zqxJSReadFailed(cx);
        return 0;
    }
    MergeKeys(cx, dst, src, ids);
    return 0;
}

namespace {

// Descriptions of the 3D scene and the game take style objects only. Styles
// may name themselves (directly or through a chain); past this depth the
// walk stops instead of recursing without end.
class DescriptionStyles : public ZQXCSSChain {
public:
    DescriptionStyles() : ZQXCSSChain(64) {}

protected:
    void TooDeep(JSContext* cx) override {
        zqxJSReportLine(cx, ZQXJSLine::kWarning,
                        ZQXString("style chain too deep (a style that inherits itself?)"));
    }
};

} // namespace

int zqxApplyCSS(JSContext* cx, JS::HandleObject obj) {
    DescriptionStyles styles;
    return styles.Apply(cx, obj);
}
