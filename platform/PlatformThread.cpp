/*
 * Wraps a pthread in an object whose handle serves Join, Detach and IsCurrent. Start first checks
 * a process-wide count of forced failures, then creates the thread.
 */
#include "PlatformThread.h"

#include <pthread.h>

#include <atomic>

struct PlatformThread::Impl {
    pthread_t thread;
};

namespace {
std::atomic<int> gFailCount{0};
std::atomic<int> gFailError{0};
} // namespace

PlatformThread* PlatformThread::Start(Entry entry, void* arg, int* error) {
    int failing = gFailCount.load();
    // A failed exchange reloads failing, so concurrent starts each use up one failure and the
    // count never drops below zero.
    while (failing > 0 && !gFailCount.compare_exchange_weak(failing, failing - 1)) {
    }
    if (failing > 0) {
        *error = gFailError.load();
        return nullptr;
    }
    auto* impl = new Impl;
    int rc = pthread_create(&impl->thread, nullptr, entry, arg);
    if (rc != 0) {
        delete impl;
        *error = rc;
        return nullptr;
    }
    auto* t = new PlatformThread;
    t->iImpl = impl;
    *error = 0;
    return t;
}

int PlatformThread::Join() {
    return pthread_join(iImpl->thread, nullptr);
}

void PlatformThread::Detach() {
    pthread_detach(iImpl->thread);
}

bool PlatformThread::IsCurrent() const {
    return pthread_equal(iImpl->thread, pthread_self()) != 0;
}

void PlatformThread::ExitCurrent() {
    pthread_exit(nullptr);
}

void PlatformThread::FailNextStarts(int count, int error) {
    // The error is stored before the count, so a start that sees the new count finds its error in
    // place.
    gFailError.store(error);
    gFailCount.store(count);
}

PlatformThread::~PlatformThread() {
    // Frees only the handle; it does not end or wait for the thread.
    delete iImpl;
}
