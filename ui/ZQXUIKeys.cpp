#include "ZQXUIKeys.h"

#include <jsfriendapi.h>

#include "ZQXJSCatchableRead.h"

ZQXUIKeys::ZQXUIKeys(JSContext* context) : cx(context), iIds(context, JS::IdVector(context)), iValues(context) {}

bool ZQXUIKeys::Keys(JS::HandleObject obj, JS::MutableHandleIdVector ids) {
    // Keys are found as a property read finds them: the description's own,
    // enumerable or not, then what it inherits (a class's prototype,
    // Object.create), nearest first. Object.prototype's keys belong to no
    // description, nor does a prototype's "constructor".
    JS::RootedObject objectProto(cx, JS::GetRealmObjectPrototype(cx));
    JS::RootedObjectVector chain(cx);
    JS::RootedObject at(cx, obj);
    JS::RootedIdVector own(cx);
    JS::RootedId id(cx);
    for (int depth = 0; at && at != objectProto && depth < kChainDepth; ++depth) {
        own.clear();
        if (zqxJSReadStopped(cx) || !js::GetPropertyKeys(cx, at, JSITER_OWNONLY | JSITER_HIDDEN, &own) ||
            !chain.append(at))
            return false;
        for (size_t i = 0; i < own.length(); ++i) {
            id = own[i];
            if (depth > 0 && id.isString() && JS_LinearStringEqualsAscii(id.toLinearString(), "constructor"))
                continue;
            // A key of a nearer object hides this one.
            bool hidden = false;
            for (int j = 0; j < depth && !hidden; ++j) {
                if (zqxJSReadStopped(cx) || !JS_HasOwnPropertyById(cx, chain[j], id, &hidden)) return false;
            }
            if (!hidden && !ids.append(id)) return false;
        }
        if (!JS_GetPrototype(cx, at, &at)) return false;
    }
    return true;
}

bool ZQXUIKeys::Read(JS::HandleObject obj) {
    JS::RootedIdVector ids(cx);
    if (!Keys(obj, &ids)) {
        zqxJSReadFailed(cx);
        return false;
    }
    JS::RootedValue idv(cx), v(cx);
    for (size_t i = 0; i < ids.length(); ++i) {
        if (zqxJSReadStopped(cx)) break;
        const bool named = ids[i].isString() || ids[i].isInt();
        v.setUndefined();
        if (named && !JS_GetPropertyById(cx, obj, ids[i], &v)) {
            zqxJSReadFailed(cx);
            continue; // unreadable: as if it were not there
        }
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
    JSString* atom = JS_AtomizeAndPinString(cx, name);
    if (!atom || !iIds.append(JS::PropertyKey::NonIntAtom(atom)) || !iValues.append(v)) {
        zqxJSReportPending(cx);
        return;
    }
    iKeys.push_back(ZQXString(name).ToLowerCase());
}

void ZQXUIKeys::CopyUntaken(JS::HandleObject target) {
    for (size_t i = 0; i < iIds.length() && i < iTaken.size(); ++i) {
        if (iTaken[i]) continue;
        if (zqxJSReadStopped(cx)) return;
        if (!JS_SetPropertyById(cx, target, iIds[i], iValues[i])) zqxJSReportPending(cx);
    }
}
