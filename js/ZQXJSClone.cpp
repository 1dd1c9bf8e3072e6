#include <js/Array.h>
#include <js/GCAPI.h>
#include <js/GCHashTable.h>
#include <mozilla/Maybe.h>

#include "ZQXJSHelper.h"
#include "ZQXNesting.h"

namespace {

// Deepest nesting cloned: a page's deeper chain would otherwise run the
// native stack out.
const int kCloneMaxDepth = ZQXNesting::kMostLevels;

// Each source object to its clone. Hashed by the objects' unique ids, which
// stay as the collector moves them; rooted for the whole walk.
using CloneTable =
    JS::GCHashMap<JSObject*, JSObject*, js::MovableCellHasher<JSObject*>, js::SystemAllocPolicy>;

// Past this many objects a clone is made in the tenured heap. Every minor
// collection traces the whole table (it is a root), and a large clone
// brings one about every few thousand objects: the walk grew with the
// square of its size again.
const uint32_t kNurseryClones = 4096;

struct CloneMap {
    JS::Rooted<CloneTable> iTable;
    mozilla::Maybe<JS::AutoDisableGenerationalGC> iTenured;
    JSContext* cx;
    int iDepth = 0;
    // Set when the nesting went deeper than kCloneMaxDepth (the error
    // pending): the whole clone fails.
    bool iTooDeep = false;
    explicit CloneMap(JSContext* context) : iTable(context, CloneTable()), cx(context) {}

    JSObject* Find(JSObject* src) const {
        auto known = iTable.get().lookup(src);
        return known ? known->value() : nullptr;
    }
    // Ends the walk when the clone failed as a whole or the run was stopped.
    bool Over() const { return iTooDeep || zqxJSRunEnded(cx); }
};

// An empty object of the clone's kind: arrays give arrays, functions
// themselves, anything else a plain object.
JSObject* NewShell(JSContext* cx, JS::HandleObject src) {
    if (JS_ObjectIsFunction(src)) return src;
    bool isArray = false;
    if (!JS::IsArrayObject(cx, src, &isArray)) return nullptr;
    return isArray ? JS::NewArrayObject(cx, 0) : JS_NewPlainObject(cx);
}

void CopyProperties(JSContext* cx, JS::HandleObject dst, JS::HandleObject src, CloneMap& map);

// The clone of src, made and recorded before its properties are copied so
// that a cycle back to it finds the clone.
JSObject* CloneOf(JSContext* cx, JS::HandleObject src, CloneMap& map) {
    if (JSObject* known = map.Find(src)) return known;
    if (map.iDepth > kCloneMaxDepth) {
        map.iTooDeep = true;
        JS_ReportErrorASCII(cx, "cloneObject: nesting deeper than %d levels: not cloned", kCloneMaxDepth);
        return nullptr;
    }
    JS::RootedObject clone(cx, NewShell(cx, src));
    if (!clone) return nullptr;
    if (!map.iTable.put(src, clone)) {
        JS_ReportOutOfMemory(cx);
        return nullptr;
    }
    if (map.iTable.count() == kNurseryClones) map.iTenured.emplace(cx);
    if (clone == src) return clone;
    ++map.iDepth;
    CopyProperties(cx, clone, src, map);
    --map.iDepth;
    return map.Over() ? nullptr : clone.get();
}

// A failed read or write is reported and its property skipped, unless the
// run was stopped: then the walk ends.
bool SkipFailed(JSContext* cx, CloneMap&) {
    if (zqxJSRunEnded(cx)) return false;
    zqxJSReportPending(cx);
    return true;
}

void CopyProperties(JSContext* cx, JS::HandleObject dst, JS::HandleObject src, CloneMap& map) {
    JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
    if (!JS_Enumerate(cx, src, &ids)) {
        SkipFailed(cx, map);
        return;
    }
    JS::RootedValue v(cx);
    JS::RootedObject obj(cx);
    for (size_t i = 0; i < ids.length() && !zqxJSReadStopped(cx); ++i) {
        JS::HandleId id = ids[i];
        if (!id.isString() && !id.isInt()) continue;
        if (!JS_GetPropertyById(cx, dst, id, &v)) {
            if (SkipFailed(cx, map)) continue;
            return;
        }
        if (!v.isUndefined()) continue;
        if (!JS_GetPropertyById(cx, src, id, &v)) {
            if (SkipFailed(cx, map)) continue;
            return;
        }
        if (v.isObject()) {
            obj = &v.toObject();
            JSObject* clone = CloneOf(cx, obj, map);
            if (map.Over()) return;
            if (!clone) {
                zqxJSReportPending(cx);
                continue;
            }
            v.setObject(*clone);
        }
        if (!JS_SetPropertyById(cx, dst, id, v) && !SkipFailed(cx, map)) return;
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

bool zqxDeepCloneJSObj(JSContext* cx, JS::HandleObject obj, JS::MutableHandleObject clone) {
    CloneMap map(cx);
    clone.set(CloneOf(cx, obj, map));
    if (zqxJSRunEnded(cx) || map.iTooDeep) {
        clone.set(nullptr);
        return false; // the depth's error stays pending for the script to catch
    }
    if (!clone) zqxJSReportPending(cx);
    return true;
}
