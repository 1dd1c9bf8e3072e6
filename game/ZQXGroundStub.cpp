/*
 * Takes and gives back the hold on a loaded resource: request, lock and one reference, undone in
 * that order.
 */
#include "ZQXGroundStub.h"

#include "ZQXResLib.h"
#include "ZQXString.h"

void zqxGroundDropStub(ZQXResStub*& stub, ZQXResLib* lib, ZQXResListener* listener) {
    if (!stub) return;
    ZQXResStub* held = stub;
    // Cleared before Cancel, so anything called from there already finds the caller without a
    // stub.
    stub = nullptr;
    held->Cancel(listener, 0);
    if (lib) lib->UnlockRes(held);
    held->Release();
}

ZQXResStub* zqxGroundHoldStub(ZQXResLib* lib, const ZQXString& url, ZQXResListener* listener) {
    if (!lib || url.Len() == 0) return nullptr;
    ZQXResStub* stub = lib->LoadRes(url, listener, 4, 0, 0, 0);
    if (stub) {
        lib->LockRes(stub);
        ++stub->iRefCount;
    }
    return stub;
}
