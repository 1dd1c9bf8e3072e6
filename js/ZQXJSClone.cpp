#include <js/Array.h>
#include <js/GCVector.h>

#include "ZQXJSHelper.h"
#include "ZQXNesting.h"

namespace {

// Deepest nesting cloned: a page's deeper chain would otherwise run the
// native stack out.
const int kCloneMaxDepth = ZQXNesting::kMostLevels;

// The source-to-clone map, rooted for the whole walk (allocation may move
// objects while it runs).
struct CloneMap {
    JS::RootedVector<JSObject*> iSources;
    JS::RootedVector<JSObject*> iClones;
    int iDepth = 0;
    // Set when the nesting went deeper than kCloneMaxDepth (the error
    // pending): the whole clone fails.
    bool iTooDeep = false;
    explicit CloneMap(JSContext* cx) : iSources(cx), iClones(cx) {}

    JSObject* Find(JSObject* src) const {
        for (size_t i = 0; i < iSources.length(); ++i)
            if (iSources[i] == src) return iClones[i];
        return nullptr;
    }
};

// An empty object of the clone's kind: arrays give arrays, functions
// themselves, anything else a plain object.
JSObject* NewShell(JSContext* cx, JS::HandleObject src) {
    if (JS_ObjectIsFunction(src)) return src;
    bool isArray = false;
    if (!JS::IsArrayObject(cx, src, &isArray)) return nullptr;
    return isArray ? JS::NewArrayObject(cx, 0) : JS_NewPlainObject(cx);
}

int CopyProperties(JSContext* cx, JS::HandleObject dst, JS::HandleObject src, CloneMap& map);

// The clone of src, made and recorded before its properties are copied so
// that a cycle back to it finds the clone.
JSObject* CloneOf(JSContext* cx, JS::HandleObject src, CloneMap& map) {
    if (JSObject* known = map.Find(src)) return known;
    if (map.iDepth > kCloneMaxDepth) {
        map.iTooDeep = true;
        JS_ReportErrorASCII(cx, "nesting deeper than %d levels: not cloned", kCloneMaxDepth);
        return nullptr;
    }
    JS::RootedObject clone(cx, NewShell(cx, src));
    if (!clone) return nullptr;
    if (!map.iSources.append(src) || !map.iClones.append(clone)) return nullptr;
    if (clone == src) return clone;
    ++map.iDepth;
    const int copied = CopyProperties(cx, clone, src, map);
    --map.iDepth;
    return copied == 0 ? clone.get() : nullptr;
}

int CopyProperties(JSContext* cx, JS::HandleObject dst, JS::HandleObject src, CloneMap& map) {
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, src, &ids)) {
        zqxJSReportPending(cx);
        return 0;
    }
    JS::RootedValue v(cx);
    JS::RootedObject obj(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        JS::HandleId id = ids[i];
        if (!id.isString() && !id.isInt()) continue;
        if (!JS_GetPropertyById(cx, dst, id, &v)) {
            zqxJSReportPending(cx);
            continue;
        }
        if (!v.isUndefined()) continue;
        if (!JS_GetPropertyById(cx, src, id, &v)) {
            zqxJSReportPending(cx);
            continue;
        }
        if (v.isObject()) {
            obj = &v.toObject();
            JSObject* clone = CloneOf(cx, obj, map);
            if (!clone && map.iTooDeep) return -1;
            if (!clone) {
                zqxJSReportPending(cx);
                continue;
            }
            v.setObject(*clone);
        }
        if (!JS_SetPropertyById(cx, dst, id, v)) zqxJSReportPending(cx);
    }
    return 0;
}

void LoadMap(CloneMap& map, const ZQXTArray<JSObject*>& sources, const ZQXTArray<JSObject*>& clones) {
    for (int i = 0; i < sources.Num() && i < clones.Num(); ++i)
        if (!map.iSources.append(sources[i]) || !map.iClones.append(clones[i])) return;
}

void StoreMap(const CloneMap& map, ZQXTArray<JSObject*>& sources, ZQXTArray<JSObject*>& clones) {
    sources.Free();
    clones.Free();
    for (size_t i = 0; i < map.iSources.length(); ++i) {
        sources.AddItem(map.iSources[i]);
        clones.AddItem(map.iClones[i]);
    }
}

} // namespace

JSObject* zqxCloneJSObj(JSContext* cx, JS::HandleObject obj, int) {
    JS::RootedObject clone(cx, JS_NewPlainObject(cx));
    if (!clone) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    zqxMergeProperty(cx, clone, obj);
    return clone;
}

JSObject* zqxCloneJSObj(JSContext* cx, JS::HandleObject obj, int, ZQXTArray<JSObject*>& sources,
                        ZQXTArray<JSObject*>& clones) {
    CloneMap map(cx);
    LoadMap(map, sources, clones);
    JS::RootedObject clone(cx, CloneOf(cx, obj, map));
    if (!clone) zqxJSReportPending(cx);
    StoreMap(map, sources, clones);
    return clone;
}

int zqxCloneProperty(JSContext* cx, JS::HandleObject dst, JS::HandleObject src, ZQXTArray<JSObject*>& sources,
                     ZQXTArray<JSObject*>& clones) {
    CloneMap map(cx);
    LoadMap(map, sources, clones);
    if (CopyProperties(cx, dst, src, map) != 0) zqxJSReportPending(cx);
    StoreMap(map, sources, clones);
    return 0;
}
