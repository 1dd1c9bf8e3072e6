/*
 * Plays a resource loader whose outcomes the test decides. LoadRes finds or makes a stub by name
 * and queues the listener on it; Complete or Fail then sets the stub's state and marks a report,
 * and listeners hear of it only when Update runs. The library gives up one reference per stub in
 * Clear, and a stub gives up its object in Free.
 */
#include <algorithm>

#include "UITestKit.h"

FakeResStub::~FakeResStub() {
    FakeResStub::Free();
}

void FakeResStub::Free() {
    if (lpRes) lpRes->Release();
    lpRes = nullptr;
    waiters.clear();
}

int FakeResStub::Cancel(ZQXResListener* listener, unsigned long param) {
    for (size_t i = 0; i < waiters.size(); ++i)
        if (waiters[i].listener == listener && (param == 0 || waiters[i].param == param)) {
            waiters.erase(waiters.begin() + long(i));
            return 0;
        }
    return 0;
}

FakeResLib::~FakeResLib() {
    FakeResLib::Clear();
}

int FakeResLib::Clear() {
    for (FakeResStub* s : stubs)
        s->Release();
    stubs.clear();
    return 0;
}

FakeResStub* FakeResLib::Find(const std::string& url) {
    for (FakeResStub* s : stubs)
        if (Utf8(s->sName) == url) return s;
    return nullptr;
}

ZQXResStub* FakeResLib::FindRes(const ZQXString& name) {
    return Find(Utf8(name));
}

ZQXResStub* FakeResLib::LoadRes(const ZQXString& name, ZQXResListener* listener, unsigned long flags,
                                unsigned long pixelFormat, int priority, unsigned long param) {
    requests.push_back({Utf8(name), flags, pixelFormat, priority, param});
    FakeResStub* s = Find(Utf8(name));
    if (!s) {
        s = new FakeResStub();
        s->sName = name;
        stubs.push_back(s);
    } else if (s->iState == ZQXResStub::STATE_FAILED) {
        // Asking again for a failed resource queues it anew. A loaded stub keeps its state.
        s->iState = ZQXResStub::STATE_QUEUED;
    }
    if (listener) s->waiters.push_back({listener, param});
    return s;
}

int FakeResLib::LockRes(ZQXResStub* res) {
    if (res) ++static_cast<FakeResStub*>(res)->locks;
    return 0;
}

int FakeResLib::UnlockRes(ZQXResStub* res) {
    if (res) --static_cast<FakeResStub*>(res)->locks;
    return 0;
}

ZQXResStub* FakeResLib::AddRes(const ZQXString& name, ZQXObject* object) {
    FakeResStub* s = Find(Utf8(name));
    if (!s) {
        s = new FakeResStub();
        s->sName = name;
        stubs.push_back(s);
    }
    // AddRes marks no report, so Update tells waiting listeners nothing about it.
    if (object) ++object->iRefCount;
    if (s->lpRes) s->lpRes->Release();
    s->lpRes = object;
    s->iState = ZQXResStub::STATE_LOADED;
    return s;
}

int FakeResLib::Cancel(ZQXResListener* listener, unsigned long param) {
    for (FakeResStub* s : stubs)
        s->Cancel(listener, param);
    return 0;
}

void FakeResLib::Complete(const std::string& url, ZQXObject* res, int kind) {
    FakeResStub* s = Find(url);
    if (!s) return;
    // The new reference is taken before the old one is released: if res is the object already
    // held, the count goes up and back down and never reaches zero in between.
    if (res) ++res->iRefCount;
    if (s->lpRes) s->lpRes->Release();
    s->lpRes = res;
    s->iResType = kind;
    s->iState = ZQXResStub::STATE_LOADED;
    // Positive means loaded, negative failed. A second outcome set before Update replaces the
    // first, so listeners hear just the last.
    s->pendingReport = 1;
}

void FakeResLib::Fail(const std::string& url) {
    FakeResStub* s = Find(url);
    if (!s) return;
    s->iState = ZQXResStub::STATE_FAILED;
    s->pendingReport = -1;
}

// Listeners are told outside the waiting list: one may cancel another.
int FakeResLib::Update() {
    std::vector<FakeResStub*> due;
    for (FakeResStub* s : stubs)
        if (s->pendingReport) {
            // This reference keeps the stub alive if a listener clears the library during its
            // call. Gathering the stubs first also lets listeners add new ones without upsetting
            // the walk over stubs.
            ++s->iRefCount;
            due.push_back(s);
        }
    for (FakeResStub* s : due) {
        const int report = s->pendingReport;
        // Mark and waiters are taken off before the calls, so a listener that requests the same
        // name again joins a fresh list and waits for the next report.
        s->pendingReport = 0;
        std::vector<FakeResStub::Waiter> waiters;
        waiters.swap(s->waiters);
        for (const FakeResStub::Waiter& w : waiters) {
            if (report > 0)
                w.listener->OnResLoad(s, w.param);
            else
                w.listener->OnResError(s, w.param);
        }
        s->Release();
    }
    return 0;
}
