#pragma once
#include <cstdint>
#include "ZQXImage.h"
#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXResStub;

// A client of the resource library. The library calls it on the engine
// thread, from its per-frame update and never from inside LoadRes, once the
// resource asked for has loaded or failed; param is the value the client
// passed with this listener to LoadRes.
class ZQXResListener {
public:
    virtual int OnResLoad(ZQXResStub* stub, unsigned long param) = 0;
    virtual int OnResError(ZQXResStub* stub, unsigned long param) = 0;

protected:
    ~ZQXResListener() = default;
};

// One named resource as the library's clients see it. A client that keeps
// a stub pointer adds a reference of its own, and locks the stub in the
// library (LockRes) for as long as it needs the resource kept.
class ZQXResStub : public ZQXObject {
public:
    enum { STATE_QUEUED = 0, STATE_LOADING = 1, STATE_LOADED = 2, STATE_FAILED = 4 };
    enum { STATE_CANCELLED = 3 }; // cancelled or collected: the next request fetches again
    enum { KIND_IMAGE = 1 };
    enum { KIND_DATA = 0, KIND_SOUND = 2 };

    ZQXString sName;            // the name (URL) it was asked for by
    int32_t iState = STATE_QUEUED;
    int32_t iResType = 0;
    ZQXObject* lpRes = nullptr; // the decoded object, owned; null while loading and after a failure

    // Withdraws listener's pending request made with param, so that no
    // callback reaches it for this stub; 0.
    virtual int Cancel(ZQXResListener* listener, unsigned long param) = 0;
};

// The picture stub holds, or null (no stub, nothing loaded, or not a
// picture). Asked by draws every frame: no class-name text is made.
inline ZQXImage* zqxResImage(const ZQXResStub* stub) {
    return stub ? dynamic_cast<ZQXImage*>(stub->lpRes) : nullptr;
}
