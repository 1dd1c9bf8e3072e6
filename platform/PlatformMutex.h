#pragma once

// A recursive lock of the platform: the holder may lock again and unlocks
// once per lock.
class PlatformMutex {
public:
    PlatformMutex();
    ~PlatformMutex();
    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

    void Lock();
    bool TryLock(); // true when taken, never waits
    void Unlock();

private:
    struct Impl;
    Impl* iImpl;
};
