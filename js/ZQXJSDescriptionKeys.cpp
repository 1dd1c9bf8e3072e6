/*
 * Collects the keys of an object and its prototypes into ids, nearest object first. The walk stops
 * before the realm's Object.prototype or after kDescriptionChainDepth objects. A false return can
 * leave ids partly filled.
 */
#include "ZQXJSDescriptionKeys.h"

#include <jsfriendapi.h>

#include "ZQXJSCatchableRead.h"

bool zqxJSDescriptionKeys(JSContext* cx, JS::HandleObject obj, JS::MutableHandleIdVector ids) {
    JS::RootedObject objectProto(cx, JS::GetRealmObjectPrototype(cx));
    JS::RootedObjectVector chain(cx);
    JS::RootedObject at(cx, obj);
    JS::RootedIdVector own(cx);
    JS::RootedId id(cx);
    for (int depth = 0; at && at != objectProto && depth < kDescriptionChainDepth; ++depth) {
        own.clear();
        if (zqxJSReadStopped(cx) || !js::GetPropertyKeys(cx, at, JSITER_OWNONLY | JSITER_HIDDEN, &own) ||
            !chain.append(at))
            return false;
        for (size_t i = 0; i < own.length(); ++i) {
            id = own[i];
            // Prototypes of script classes carry a "constructor" property that describes nothing;
            // one set on obj itself, at depth 0, still counts.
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
