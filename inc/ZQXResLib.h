#pragma once
#include <cstdint>

#include "ZQXObject.h"
#include "ZQXString.h"
#include "ZQXResStub.h"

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
    // The stub of name (never null), answered on a later update. a: the
    // file loader's request flags; b: the pixel format asked of PNG and GIF
    // pictures; c: the lowest cache version accepted; d: handed back to the
    // listener.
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

// Ends a holder's request: takes the stub out of the holder (left null)
// first, so callbacks reached from here see no request, withdraws the
// listener's pending callbacks, unlocks the stub in lib (when there is one)
// and drops the holder's reference.
inline void zqxDropResRequest(ZQXResStub*& held, ZQXResListener* listener, ZQXResLib* lib) {
    if (!held) return;
    ZQXResStub* stub = held;
    held = nullptr;
    stub->Cancel(listener, 0);
    if (lib) lib->UnlockRes(stub);
    stub->Release();
}
