#include "ZQXGenAudioDevice.h"
#include "ZQXMutex.h"
#include "ZQXRef.h"

// Called by the output thread after it has released the mix lock.
int ZQXGenAudioDevice::AddEvent(int callback, unsigned long event) {
    auto* e = new ChannelCallBack();
    e->iCallback = callback;
    e->dwEvent = event;
    iEvents.Lock();
    iEvents.AddItem(e);
    e->Release(); // reference counts are not atomic: touched only under the lock
    iEvents.Unlock();
    return 0;
}

void ZQXGenAudioDevice::TakeEvents(std::vector<ZQXRef<ChannelCallBack>>& out) {
    iEvents.Lock();
    for (int i = 0; i < iEvents.Num(); ++i)
        out.push_back(zqxProtect(static_cast<ChannelCallBack*>(iEvents[i])));
    iEvents.RemoveAllItems(1);
    iEvents.Unlock();
}

// The callbacks run after the event lock is released: a callback may start
// plays, which take the mix lock, while the output thread may be waiting
// for the event lock (it posts only after leaving the mix lock).
int ZQXGenAudioDevice::Update() {
    std::vector<ZQXRef<ChannelCallBack>> events; // each held while its callback runs
    TakeEvents(events);
    for (const ZQXRef<ChannelCallBack>& e : events) {
        if (e->iCallback && lpCallbacks) lpCallbacks->Call(e->iCallback, static_cast<int>(e->dwEvent));
        DropCallback(e->iCallback);
    }

    // Items of plays that ran out on the output thread are released here.
    lpMixLock->Enter();
    for (int i = 0; i < iChannelNum; ++i)
        lpChannels[i]->ReleaseEnded();
    lpMixLock->Leave();
    return 0;
}

int ZQXGenAudioDevice::Clear() {
    while (iPending.Num() > 0)
        DropPending(iPending.Num() - 1, 1);
    iPending.Free();

    std::vector<ZQXRef<ChannelCallBack>> events;
    TakeEvents(events);
    for (const ZQXRef<ChannelCallBack>& e : events)
        DropCallback(e->iCallback);
    return 0;
}
