#pragma once
#include <jsapi.h>

class ZQXGenDWREngine;

// The remote-call client as scripts see it: the object "engine" inside the
// global "dwr" (dwr.engine), also the global "DWREngine". Generated stubs
// of remote objects call "_execute" or "executeCall"; reply scripts call
// the "_remoteHandle..." methods. The object's native is the client, which
// it does not own; the client's Reset empties it.
class ZQXJSDWREngine {
public:
    static const JSClass kClass; // "ZQXJSDWREngine"

    // Registers the class in this runtime; its prototype (the object that
    // becomes "dwr.engine"), or null (reported).
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

    // Defines "dwr", "dwr.engine" and "DWREngine" on the current global and
    // hands the object to the client. 0, or -1 (reported) on failure.
    static int InitClass(JSContext* cx, ZQXGenDWREngine* dwr);
};
