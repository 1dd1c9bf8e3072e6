/*
 * Wraps a heap-allocated pthread mutex, so that pthread types stay out of the header; it must be
 * unlocked by the time the object is destroyed.
 */
#include "PlatformMutex.h"

#include <pthread.h>

struct PlatformMutex::Impl {
    pthread_mutex_t mutex;
};

PlatformMutex::PlatformMutex() : iImpl(new Impl) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&iImpl->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

PlatformMutex::~PlatformMutex() {
    pthread_mutex_destroy(&iImpl->mutex);
    delete iImpl;
}

void PlatformMutex::Lock() {
    pthread_mutex_lock(&iImpl->mutex);
}

bool PlatformMutex::TryLock() {
    // Any nonzero result, EBUSY included, reads as not taken.
    return pthread_mutex_trylock(&iImpl->mutex) == 0;
}

void PlatformMutex::Unlock() {
    pthread_mutex_unlock(&iImpl->mutex);
}
