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

    // Defines "dwr", "dwr.engine" and "DWREngine" on the current global and
    // hands the object to the client. 0, or -1 (reported) on failure.
    static int InitClass(JSContext* cx, ZQXGenDWREngine* dwr);
};
