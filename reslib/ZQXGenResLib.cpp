/*
 * Keeps resources as named stubs in a table and moves them between a load queue, a loading list
 * and a collection list. LoadRes only queues; Update later starts the fetch or answers the
 * listeners, so callers get no answer inside the call. Locks keep a stub off the collection list,
 * and once the last one goes it has kGCDelay frames before Collect drops its object. A collected
 * stub stays in the table as cancelled, and a new lock or load queues it again.
 */
#include "ZQXGenResLib.h"

#include "ZQXDebug.h"
#include "ZQXFileLoader.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"
#include "ZQXJSEnding.h"
#include "ZQXURLBound.h"

namespace {

// Case does not matter, but the name must end in the suffix: "Main.JS" counts, "main.js?v=2" does
// not.
int IsScriptName(const ZQXString& name) {
    return name.ToLowerCase().EndWith(ZQXString(".js")) ? 1 : 0;
}

} // namespace

ZQXGenResLib::ZQXGenResLib(ZQXEngine* engine, ZQXFileLoader* loader) : lpEngine(engine), lpFileLoader(loader) {}

ZQXGenResLib::~ZQXGenResLib() {
    Clear();
    // The refused stub is never put in the table, so its link to the library is cut here as well;
    // a holder may keep it longer than the library lives.
    if (ZQXGenResStub* refused = lpRefused) {
        lpRefused = nullptr;
        refused->lpResLib = nullptr;
        refused->Release();
    }
}

// Callers look the name up first, so a full table still serves the names it knows. The log line
// comes once, until Clear resets iRefusedLogged.
int ZQXGenResLib::HasRoomFor(const ZQXString& name) {
    if (iResTable.iItemNum < kMaxResources) return 1;
    if (!iRefusedLogged) {
        iRefusedLogged = 1;
        ZQX_DPF(1, "Resource %S refused: the library already holds %d resources, its bound; further new names are "
                   "refused without a line until the application ends%s",
                name, kMaxResources, ZQXScriptPlace::Suffix().c_str());
    }
    return 0;
}

// All refusals share one stub, made at the first and kept by the reference it was created with.
// Being in the failed state, it is answered by the next Update like any failed load, and bRefused
// makes LockRes and UnlockRes pass it by.
ZQXGenResStub* ZQXGenResLib::Refuse(ZQXResListener* listener, unsigned long param) {
    if (!lpRefused) {
        lpRefused = NewStub();
        lpRefused->bRefused = true;
        lpRefused->iState = ZQXResStub::STATE_FAILED;
        lpRefused->iGCMark = ZQXGenResStub::GC_LOCKED;
    }
    // A request without a listener has nobody to answer.
    if (listener) {
        lpRefused->AddListener(listener, param);
        iLoadQueue.Add(lpRefused);
    }
    return lpRefused;
}

ZQXGenResStub* ZQXGenResLib::NewStub() {
    return new ZQXGenResStub(this);
}

ZQXGenResStub* ZQXGenResLib::Find(const ZQXString& name) {
    return static_cast<ZQXGenResStub*>(iResTable.Get(name));
}

ZQXResStub* ZQXGenResLib::FindRes(const ZQXString& name) {
    return Find(name);
}

// Stubs outlive the library in their holders' hands: each is cut loose (its
// file request cancelled, its link to the library cleared) before the lists
// let it go, so nothing can reach a stale request or library through it.
void ZQXGenResLib::DetachAll() {
    const auto detach = [](ZQXGenResStub* stub) {
        // The link is cleared before Cancel, so a stub met again in another list or in the table
        // has no request left to cancel.
        if (ZQXFileLoaderStub* request = stub->lpFileStub) {
            stub->lpFileStub = nullptr;
            request->Cancel();
        }
        stub->StopDecode();
        stub->lpResLib = nullptr;
    };
    // The table alone is not enough: ClearScripts can take a stub out of it that is still loading
    // or waiting for collection.
    for (ZQXResStubList* list : {&iLoadQueue, &iLoadingList, &iGCList})
        for (const ZQXRef<ZQXGenResStub>& stub : list->Snapshot())
            detach(stub.Get());
    ZQXHashEnum* e = iResTable.StartEnum();
    for (; e && e->Key(); e->Next())
        detach(static_cast<ZQXGenResStub*>(e->Object()));
    if (e) e->Close();
}

int ZQXGenResLib::Clear() {
    // Update and StepDecodes compare this count after each stub and stop when a callback has
    // cleared the library under them.
    ++dwClears;
    DetachAll();
    iDecoding.clear();
    iLoadQueue.RemoveAll();
    iLoadingList.RemoveAll();
    iResTable.Clear();
    iGCList.RemoveAll();
    if (lpRefused) lpRefused->iRequests.Clear();
    iRefusedLogged = 0;
    return 0;
}

// With its table entry gone, the next LoadRes of a script makes a new stub instead of reusing the
// loaded one. The loading list is not touched, so a fetch under way is not cancelled here.
int ZQXGenResLib::ClearScripts() {
    for (const ZQXRef<ZQXGenResStub>& stub : iLoadQueue.Snapshot())
        if (IsScriptName(stub->sName)) iLoadQueue.Remove(stub.Get());
    // Keys are collected first: the table may not change under its walk.
    ZQXVector scripts;
    ZQXHashEnum* e = iResTable.StartEnum();
    for (; e && e->Key(); e->Next())
        if (IsScriptName(static_cast<ZQXGenResStub*>(e->Object())->sName)) scripts.AddItem(e->Object());
    if (e) e->Close();
    for (int i = 0; i < scripts.Num(); ++i)
        iResTable.Remove(static_cast<ZQXGenResStub*>(scripts[i])->sName);
    return 0;
}

ZQXResStub* ZQXGenResLib::LoadRes(const ZQXString& name, ZQXResListener* listener, unsigned long loadFlags,
                                  unsigned long pixelFormat, int version, unsigned long param) {
    // Checked before the lookup, so a name that is already loaded can be refused too.
    if (ZQXURLBound::Refused(name, "load") || ZQXJSEnding::Refused("load of", name))
        return Refuse(listener, param);
    ZQXGenResStub* stub = Find(name);
    if (stub) {
        stub->AddListener(listener, param);
        // Only a cancelled or failed stub takes the new flags and is fetched again. Its version
        // can only rise: a stub at 3 asked for 2 stays at 3, asked for 5 it becomes 5. In other
        // states the request just adds its listener.
        if (stub->iState == ZQXResStub::STATE_CANCELLED || stub->iState == ZQXResStub::STATE_FAILED) {
            stub->dwLoadFlags = loadFlags;
            stub->iState = ZQXResStub::STATE_QUEUED;
            // A stub its holders still lock stays locked, or it could never
            // decode nor be collected again.
            if (stub->iLockCount <= 0) stub->iGCMark = ZQXGenResStub::GC_UNLOCKED;
            if (version > stub->iVersion) stub->iVersion = version;
        }
        // Even a loaded stub answers only on the next update.
        iLoadQueue.Add(stub);
        return stub;
    }
    if (!HasRoomFor(name)) return Refuse(listener, param);
    stub = NewStub();
    stub->sName = name;
    stub->sAskedBy = ZQXScriptPlace::Suffix();
    stub->dwLoadFlags = loadFlags;
    stub->dwPixelFormat = pixelFormat;
    stub->iState = ZQXResStub::STATE_QUEUED;
    stub->iGCMark = ZQXGenResStub::GC_UNLOCKED;
    stub->iVersion = version;
    stub->AddListener(listener, param);
    iLoadQueue.Add(stub);
    iResTable.Set(name, stub);
    // Gives up the creation reference; the table and the queue hold the stub from here on.
    stub->Release();
    return stub;
}

void ZQXGenResLib::AddCollectable(ZQXGenResStub* stub) {
    stub->iGCMark = ZQXGenResStub::GC_UNLOCKED;
    // Collect stops at the first stub whose frame is still ahead, which works only while the list
    // is in deadline order. A stub listed again gets a later deadline and must lose its old place.
    stub->iGCFrame = iFrameCount + kGCDelay;
    // To the end, so the list stays in deadline order.
    iGCList.Remove(stub);
    iGCList.Add(stub);
}

// A known name returns its stub unchanged and obj is ignored. A full library gives null here,
// where LoadRes gives the refused stub. The new stub is collectable at once, so a caller who wants
// to keep the object must lock it within kGCDelay frames.
ZQXResStub* ZQXGenResLib::AddRes(const ZQXString& name, ZQXObject* obj) {
    if (ZQXGenResStub* found = Find(name)) return found;
    if (!HasRoomFor(name)) return nullptr;
    ZQXGenResStub* stub = NewStub();
    stub->sName = name;
    stub->dwLoadFlags = 0;
    // The stub's own reference to the object, released again by Collect.
    if (obj) ++obj->iRefCount;
    stub->lpRes = obj;
    stub->iState = ZQXResStub::STATE_LOADED;
    iResTable.Set(name, stub);
    AddCollectable(stub);
    stub->Release();
    return stub;
}

// Takes in an entry delivered by a package. The package name is kept because StartLoad fetches the
// package, not the entry, when the entry is needed again. An entry already loaded keeps its object
// and ignores data.
ZQXResStub* ZQXGenResLib::AddSubRes(const ZQXString& name, ZQXStream* data, const ZQXString& package) {
    if (ZQXGenResStub* found = Find(name)) {
        found->sPackage = package;
        if (found->iState != ZQXResStub::STATE_LOADED) {
            found->dwLoadFlags = 0;
            if (found->lpRes) found->lpRes->Release();
            found->lpRes = nullptr;
            found->OnFileLoad(nullptr, data);
        }
        return found;
    }
    if (!HasRoomFor(name)) return nullptr;
    ZQXGenResStub* stub = NewStub();
    stub->sName = name;
    stub->sPackage = package;
    stub->dwLoadFlags = 0;
    stub->OnFileLoad(nullptr, data);
    iResTable.Set(name, stub);
    AddCollectable(stub);
    stub->Release();
    return stub;
}

int ZQXGenResLib::LockRes(ZQXResStub* res) {
    auto* stub = static_cast<ZQXGenResStub*>(res);
    if (!stub || stub->bRefused) return 0;
    ++stub->iLockCount;
    // Whatever its state, an unlocked stub leaves the collection list: a
    // stub cancelled while listed would otherwise be collected under its
    // new holder.
    if (stub->iGCMark == ZQXGenResStub::GC_UNLOCKED) iGCList.Remove(stub);
    // A collected stub is in this state too, so locking it brings its object back through the next
    // Update.
    if (stub->iState == ZQXResStub::STATE_CANCELLED) {
        stub->iState = ZQXResStub::STATE_QUEUED;
        iLoadQueue.Add(stub);
    }
    stub->iGCMark = ZQXGenResStub::GC_LOCKED;
    return 0;
}

int ZQXGenResLib::UnlockRes(ZQXResStub* res) {
    auto* stub = static_cast<ZQXGenResStub*>(res);
    if (!stub || stub->bRefused) return 0;
    --stub->iLockCount;
    // Two locks need two unlocks: going from 2 to 1 changes nothing more, going from 1 to 0 lists
    // the stub with a fresh deadline.
    if (stub->iLockCount == 0 && stub->iGCMark == ZQXGenResStub::GC_LOCKED) AddCollectable(stub);
    return 0;
}

// A nonzero param picks out a single request of the listener on each stub; zero takes off all of
// them. The walk uses snapshots, so cancelling may change the lists meanwhile.
int ZQXGenResLib::Cancel(ZQXResListener* listener, unsigned long param) {
    for (ZQXResStubList* list : {&iLoadQueue, &iLoadingList})
        for (const ZQXRef<ZQXGenResStub>& stub : list->Snapshot()) {
            if (param) {
                stub->Cancel(listener, param);
                continue;
            }
            // Each stub Cancel takes one request off; repeat until none of
            // the listener's is left.
            stub->CancelAll(listener);
        }
    return 0;
}
