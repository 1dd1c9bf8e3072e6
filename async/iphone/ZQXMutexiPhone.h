#pragma once
#include "PlatformMutex.h"
#include "ZQXMutex.h"

// ZQXMutex over the platform's recursive lock.
class ZQXMutexiPhone : public ZQXMutex {
public:
    int Enter() override;
    int TryEnter(int ms) override;
    int Leave() override;
    int Close() override;

private:
    PlatformMutex iLock;
};
