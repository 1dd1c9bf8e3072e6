/*
 * Forwards the mutex calls to the platform lock; Close deletes the object, so it must not be used
 * afterwards.
 */
#include "ZQXMutexiPhone.h"

ZQXMutex* ZQXMutex::Create() {
    return new ZQXMutexiPhone;
}

int ZQXMutexiPhone::Enter() {
    iLock.Lock();
    return 0;
}

// The wait time is ignored: a lock that TryLock does not get gives -1.
int ZQXMutexiPhone::TryEnter(int) {
    return iLock.TryLock() ? 0 : -1;
}

int ZQXMutexiPhone::Leave() {
    iLock.Unlock();
    return 0;
}

int ZQXMutexiPhone::Close() {
    delete this;
    return 0;
}
