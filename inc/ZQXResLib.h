#pragma once
#include <cstdint>

#include "ZQXObject.h"
#include "ZQXString.h"

class ZQXResListener;
class ZQXResStub;

// Loads and decodes resources (images, sounds, scripts, packages) by name
// over the file loader. The engine creates it after the file loader and
// deletes it in FreeEngine.
class ZQXResLib {
public:
    virtual ~ZQXResLib() = default;

    // Per-frame completion of queued loads and their listener callbacks.
    virtual int Update() = 0;
    // Empties the request lists and the resource table.
    virtual int Clear() = 0;

    virtual ZQXResStub* FindRes(const ZQXString& name) = 0;
    virtual ZQXResStub* LoadRes(const ZQXString& name, ZQXResListener* listener, unsigned long a,
                                unsigned long b, int c, unsigned long d) = 0;
    virtual int LockRes(ZQXResStub* res) = 0;
    virtual int UnlockRes(ZQXResStub* res) = 0;

    // ---- Added for the UI toolkit: placeholders, cancelling and the
    // application's scripts. A library that keeps none of these answers
    // with the defaults. ----
    // Adds object (null allowed) under name; the stub, or null.
    virtual ZQXResStub* AddRes(const ZQXString&, ZQXObject*) { return nullptr; }
    // Withdraws the listener's pending pairs with param (0: all of them).
    virtual int Cancel(ZQXResListener*, unsigned long) { return 0; }
    // Drops the application's cached scripts.
    virtual int ClearScripts() { return 0; }
    // ---- end of the UI toolkit's block ----
};

// ---- Added for the UI toolkit: what users of the library see of a
// request. ----
// Told on the engine thread, from the library's Update, how a LoadRes ended.
class ZQXResListener {
public:
    virtual int OnResLoad(ZQXResStub* stub, unsigned long param) = 0;
    virtual int OnResError(ZQXResStub* stub, unsigned long param) = 0;

protected:
    ~ZQXResListener() = default;
};

// One named resource of the library and the listeners waiting for it.
class ZQXResStub : public ZQXObject {
public:
    enum { STATE_QUEUED = 0, STATE_LOADING = 1, STATE_LOADED = 2, STATE_FAILED = 4 };
    enum { KIND_IMAGE = 1 };

    ZQXString sName;
    int32_t iState = STATE_QUEUED;
    int32_t iResType = 0;
    ZQXObject* lpRes = nullptr; // the loaded object; null until loaded

    // Removes the (listener, param) pair from the waiting list; nothing
    // when absent.
    virtual int Cancel(ZQXResListener* listener, unsigned long param) = 0;
};
// ---- end of the UI toolkit's block ----
