/*
 * Runs a function on a platform thread and shares its state and result with the owning object
 * through a counted Run record. Create starts the thread at once, and Proc works only on the
 * record, never on the object. The object and the thread each give up one hold through Drop, and
 * the last one deletes the record.
 */
#include "ZQXThreadiPhone.h"

#include "ZQXDebug.h"

ZQXThread* ZQXThread::Create(ThreadFn fn, void* arg, unsigned long) {
    auto* thread = new ZQXThreadiPhone(fn, arg);
    thread->Start();
    return thread;
}

ZQXThreadiPhone::ZQXThreadiPhone(ThreadFn fn, void* arg) : lpRun(new Run) {
    lpRun->fn = fn;
    lpRun->arg = arg;
}

ZQXThreadiPhone::~ZQXThreadiPhone() {
    if (lpThread) {
        if (!iJoined) lpThread->Detach();
        delete lpThread;
    }
    Drop(lpRun);
}

void ZQXThreadiPhone::Start() {
    // Running before the thread exists, so a thread that ends at once is
    // never seen as running afterwards.
    lpRun->state.store(STATE_RUNNING);
    // The thread's hold is counted before the thread exists; otherwise one that ends at once could
    // delete the record while this object still points at it. The count goes from 1 to 2, and back
    // to 1 if the start fails.
    lpRun->holders.fetch_add(1);
    int error = 0;
    lpThread = PlatformThread::Start(&ZQXThreadiPhone::Proc, lpRun, &error);
    if (lpThread) return;
    lpRun->holders.fetch_sub(1);
    lpRun->state.store(STATE_ENDED);
    iStartError = error ? error : -1;
    ZQX_DPF(0, "ZQXThread: the platform could not start a thread (error %d)", error);
}

void* ZQXThreadiPhone::Proc(void* p) {
    auto* run = static_cast<Run*>(p);
    // Runs on return and also when the thread ends itself through Kill.
    struct EndGuard {
        Run* run;
        ~EndGuard() {
            run->state.store(STATE_ENDED);
            Drop(run);
        }
    } guard{run};
    void* result = run->fn(run->arg);
    // Stored before the guard marks the record ended, so whoever sees STATE_ENDED can also read
    // the result.
    run->result.store(result);
    return result;
}

void ZQXThreadiPhone::Drop(Run* run) {
    if (run->holders.fetch_sub(1) == 1) delete run;
}

// Gives -1 after a failed start and 1 for a thread that has already ended. Otherwise it blocks:
// the first caller joins while holding the lock, and later ones wait for it, then return 0.
int ZQXThreadiPhone::IsEnded() {
    if (iStartError) return -1;
    if (lpRun->state.load() == STATE_ENDED) return 1;
    iJoinLock.Lock();
    int status = 0;
    if (!iJoined) {
        status = lpThread->Join();
        iJoined = 1;
    }
    iJoinLock.Unlock();
    return status;
}

void* ZQXThreadiPhone::GetReturnData() {
    return lpRun->result.load();
}

int ZQXThreadiPhone::Kill() {
    // A thread can end only itself. Its function then never returns to Proc, so the result stays
    // null.
    if (!lpThread || !lpThread->IsCurrent()) return -1;
    PlatformThread::ExitCurrent();
}

int ZQXThreadiPhone::State() const {
    return lpRun->state.load();
}
