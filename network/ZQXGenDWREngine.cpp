/*
 * Keeps what DWR calls share: the table of open batches, the script object and handlers, the page
 * with its domain, and the observed data channel. A batch is found by its id until CleanUp takes
 * it out of the table. Reset lets go of batches and script values but keeps the table and channel;
 * Free resets first, then gives up those too.
 */
#include "ZQXGenDWREngine.h"

#include "ZQXApp.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXRef.h"

namespace {

ZQXGenDWREngine::PageAccess gPageAccess = {nullptr, nullptr};

} // namespace

void ZQXGenDWREngine::SetPageAccess(const PageAccess& access) {
    gPageAccess = access;
}

const ZQXGenDWREngine::PageAccess& ZQXGenDWREngine::GetPageAccess() {
    return gPageAccess;
}

// Without a page or an lpDomainFor hook the domain becomes null.
void ZQXGenDWREngine::SetPage(ZQXUIPage* page) {
    ZQXDomain* domain = page && gPageAccess.lpDomainFor ? gPageAccess.lpDomainFor(page) : nullptr;
    zqxRefAssign(lpPageDomain, domain);
    lpPage = page;
}

ZQXGenDWREngine* ZQXGenDWREngine::Create(ZQXEngine* engine) {
    return new ZQXGenDWREngine(engine);
}

ZQXGenDWREngine::ZQXGenDWREngine(ZQXEngine* engine)
    : lpEngine(engine), lpBatchTable(ZQXHashTable::Create(8)), iFrameTable(8) {}

ZQXAppContext& ZQXGenDWREngine::Settings() {
    return ZQXAppContext::Of(lpEngine, lpOwnSettings);
}

void ZQXGenDWREngine::Free() {
    // Comes before the table is released, as Reset reaches the open batches through it.
    Reset();
    if (lpBatchTable) lpBatchTable->Release();
    lpBatchTable = nullptr;
    Observe(nullptr);
}

int ZQXGenDWREngine::Reset() {
    // Batches first (their callbacks never run again), then every script
    // value the client holds: the runtime is about to go.
    DropWaitingReplies();
    if (lpBatchTable) {
        // The batches are gathered first, so nothing FreeCalls does can disturb the enumeration.
        // The table is cleared last: its references keep them alive until then.
        ZQXVector open;
        if (ZQXHashEnum* e = lpBatchTable->StartEnum()) {
            for (; e->Key(); e->Next())
                open.AddItem(e->Object());
            e->Close();
        }
        for (int i = 0; i < open.Num(); ++i)
            static_cast<Batch*>(open[i])->FreeCalls();
        lpBatchTable->Clear();
    }
    iErrorHandler.Reset();
    iWarningHandler.Reset();
    iJSObject.Reset(); // also empties "dwr.engine": a script still holding it reaches nothing
    SetPage(nullptr);
    lpCurBatch = nullptr;
    iFrameTable.Clear();
    iFrameBatches.RemoveAllItems(0);
    return 0;
}

void ZQXGenDWREngine::SetJSObject(JSContext* cx, JSObject* obj) {
    if (obj)
        iJSObject.Set(cx, obj);
    else
        iJSObject.Reset();
}

void ZQXGenDWREngine::SetDataChannel(ZQXDataChannel* channel) {
    // Stored first, because FollowChannel reads the channel back from the settings.
    Settings().SetRemoteChannel(channel);
    FollowChannel();
}

void ZQXGenDWREngine::FollowChannel() {
    ZQXDataChannel* channel = Settings().GetRemoteChannel();
    if (channel != lpDataChannel) Observe(channel);
}

void ZQXGenDWREngine::Observe(ZQXDataChannel* channel) {
    // The old channel is released before the new one is counted, so passing the channel already
    // observed could free it in between; FollowChannel compares the two first.
    if (lpDataChannel) {
        lpDataChannel->RemoveObserver(this);
        lpDataChannel->Release();
    }
    lpDataChannel = channel;
    if (channel) {
        channel->AddObserver(this);
        ++channel->iRefCount;
    }
}

void ZQXGenDWREngine::SetHandler(JSContext* cx, ZQXJSRoot& root, const char* name, JSObject* fn) {
    if (fn)
        root.Set(cx, fn);
    else
        root.Reset();
    // The handler is also shown to scripts as a property, null once cleared. Without a script
    // object only the root is set.
    JS::RootedObject self(cx, iJSObject.Get());
    if (!self) return;
    JS::RootedValue v(cx, fn ? JS::ObjectValue(*fn) : JS::NullValue());
    if (!JS_DefineProperty(cx, self, name, v, 0)) zqxJSReportPending(cx);
}

void ZQXGenDWREngine::SetErrorHandler(JSContext* cx, JSObject* fn) {
    SetHandler(cx, iErrorHandler, "__errorHandler", fn);
}

void ZQXGenDWREngine::SetWarningHandler(JSContext* cx, JSObject* fn) {
    SetHandler(cx, iWarningHandler, "__warningHandler", fn);
}

ZQXString ZQXGenDWREngine::AppString(unsigned long id) {
    ZQXApp* app = lpEngine ? lpEngine->GetApp() : nullptr;
    return app ? app->GetString(id) : ZQXString();
}

// Null for an unknown id, a batch already cleaned up, or after Free.
ZQXGenDWREngine::Batch* ZQXGenDWREngine::FindBatch(int id) {
    if (!lpBatchTable) return nullptr;
    HashCodeObj key(id);
    return static_cast<Batch*>(lpBatchTable->Get(&key));
}

void ZQXGenDWREngine::CleanUp(Batch* batch) {
    // Set even when the table is gone: a reply still waiting for this batch checks it at its turn.
    // The batch may be freed below, so a caller that uses it afterwards must hold a reference.
    batch->iCompleted = 1;
    if (!lpBatchTable) return;
    HashCodeObj key(batch->iBatchId);
    // The table's reference goes; a batch nobody else holds is freed, which
    // cancels its request and un-roots its holder.
    if (lpBatchTable->Get(&key) == batch) lpBatchTable->Remove(&key);
}
