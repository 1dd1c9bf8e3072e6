/*
 * Collects a description's keys and values into three lists that share one index: the id, the
 * value and the lower-cased name. Get and Put compare the original spelling held in the id, while
 * Apply offers the lower-cased one.
 */
#include "ZQXUIKeys.h"

#include "ZQXJSCatchableRead.h"
#include "ZQXJSDescriptionKeys.h"

ZQXUIKeys::ZQXUIKeys(JSContext* context) : cx(context), iIds(context, JS::IdVector(context)), iValues(context) {}

bool ZQXUIKeys::Read(JS::HandleObject obj) {
    JS::RootedIdVector ids(cx);
    if (!zqxJSDescriptionKeys(cx, obj, &ids)) {
        zqxJSReadFailed(cx);
        return false;
    }
    JS::RootedValue idv(cx), v(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        // A read that failed because it was stopped ends here on the next turn, and the keys
        // gathered so far still count as success.
        if (zqxJSReadStopped(cx)) break;
        const bool named = ids[i].isString() || ids[i].isInt();
        v.setUndefined();
        if (named && !JS_GetPropertyById(cx, obj, ids[i], &v)) {
            zqxJSReadFailed(cx);
            continue; // unreadable: as if it were not there
        }
        // Symbols are kept with an empty key and an undefined value, so the lists stay in step.
        ZQXString key;
        if (named) {
            JS_IdToValue(cx, ids[i], &idv);
            key = zqxUIText(cx, idv).ToLowerCase();
        }
        if (!iIds.append(ids[i]) || !iValues.append(v)) {
            zqxJSReportPending(cx);
            return false;
        }
        iKeys.push_back(key);
    }
    return true;
}

JS::Value ZQXUIKeys::Get(const char* name) const {
    for (size_t i = 0; i < iIds.length(); ++i)
        if (iIds[i].isString() && JS_LinearStringEqualsAscii(iIds[i].toLinearString(), name)) return iValues[i];
    return JS::UndefinedValue();
}

void ZQXUIKeys::Put(const char* name, JS::HandleValue v) {
    for (size_t i = 0; i < iIds.length(); ++i)
        if (iIds[i].isString() && JS_LinearStringEqualsAscii(iIds[i].toLinearString(), name)) {
            iValues[i].set(v);
            return;
        }
    // The name must not spell an integer, since NonIntAtom takes none.
    JSString* atom = JS_AtomizeAndPinString(cx, name);
    if (!atom || !iIds.append(JS::PropertyKey::NonIntAtom(atom)) || !iValues.append(v)) {
        zqxJSReportPending(cx);
        return;
    }
    iKeys.push_back(ZQXString(name).ToLowerCase());
}

void ZQXUIKeys::CopyUntaken(JS::HandleObject target) {
    // Keys put in after the last Apply have no taken mark and are not copied; before any Apply
    // nothing is.
    for (size_t i = 0; i < iIds.length() && i < iTaken.size(); ++i) {
        if (iTaken[i]) continue;
        if (zqxJSReadStopped(cx)) return;
        if (!JS_SetPropertyById(cx, target, iIds[i], iValues[i])) zqxJSReportPending(cx);
    }
}
