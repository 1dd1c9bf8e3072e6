#include "ZQXAudioDevice.h"
#include "ZQXDWREngine.h"
#include "ZQXFileLoader.h"
#include "ZQXGenEngine.h"
#include "ZQXHttpHub.h"
#include "ZQXResLib.h"
#include "ZQXScriptHost.h"
#include "ZQXUIEnv.h"

int ZQXGenEngine::Update() {
    // Events queued while not running wait for the first running frame.
    if (!iRunning) return 0;
    // The host stays for the engine's life once made.
    ZQXScriptHost* host = lpScriptHost;
    if (host) host->BeginFrame();
    DispatchOSEvents();
    StepServices();
    StepUpdateables();
    if (host) host->EndFrame();
    return 0;
}

void ZQXGenEngine::DispatchOSEvents() {
    iEventHandling.Free();

    // Copy the queue under its lock and hand the links back to the pool, so
    // a producer waits at most for the copy and handlers run with no lock.
    // The pool lock is taken once for the whole walk, inside the queue lock.
    iEventQueue.Lock();
    iEventPool.lpMutex->Enter();
    for (EventLink* link = iEventQueue.First(); link; link = iEventQueue.Next()) {
        iEventHandling.AddItem(*link);
        iEventQueue.Unlink(link);
        iEventPool.PutLink(link);
    }
    iEventPool.lpMutex->Leave();
    iEventQueue.Unlock();

    // A handler may queue more events: they wait for the next frame.
    for (int i = 0; i < iEventHandling.Num(); ++i) {
        const ZQXOSEventItem event = iEventHandling[i];
        HandleOSEvent(event.dwType, event.dwP1, event.dwP2);
    }
    iEventHandling.Free();
}

// A service that failed to build (or was never linked in) is skipped.
void ZQXGenEngine::StepServices() {
    if (lpAudioDevice) lpAudioDevice->Update();
    if (lpHttpHub) lpHttpHub->Update();
    if (lpResLib) lpResLib->Update();
    if (lpFileLoader) lpFileLoader->Update();
    if (lpUIEnv) lpUIEnv->Update();
    if (lpDWREngine) lpDWREngine->Update();
}

// The count is re-read after every call: an updateable added during the pass
// is stepped in it, and when one removes itself the entry that moves into
// its place waits for the next frame.
void ZQXGenEngine::StepUpdateables() {
    for (int i = 0; i < iUpdateList.Num(); ++i)
        iUpdateList[i]->Update();
}

int ZQXGenEngine::AddUpdate(ZQXUpdateable* u) {
    return iUpdateList.AddItem(u);
}

int ZQXGenEngine::RemoveUpdate(ZQXUpdateable* u) {
    int removed = 0;
    for (int i = iUpdateList.Num() - 1; i >= 0; --i) {
        if (iUpdateList[i] == u) {
            iUpdateList.Remove(i, 1);
            ++removed;
        }
    }
    return removed;
}

int ZQXGenEngine::HandleOSEvent(uint32_t, uint32_t, uint32_t) {
    return 0;
}

int ZQXGenEngine::AddOSEvent(uint32_t type, uint32_t p1, uint32_t p2) {
    EventLink* link = iEventPool.GetLink(1);
    link->dwType = type;
    link->dwP1 = p1;
    link->dwP2 = p2;

    iEventQueue.Lock();
    iEventQueue.Append(link);
    iEventQueue.Unlock();
    return 0;
}
