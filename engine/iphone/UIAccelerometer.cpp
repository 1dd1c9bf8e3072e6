/*
 * Keeps the delegate, interval and next due time behind one lock; Due paces the readings and
 * Deliver passes them on without checking the time itself.
 */
#include "ZQXAccelerometer.h"

UIAccelerometer* UIAccelerometer::sharedAccelerometer() {
    static UIAccelerometer shared;
    return &shared;
}

void UIAccelerometer::setUpdateInterval(double seconds) {
    std::lock_guard<std::mutex> hold(iLock);
    dInterval = seconds;
    // Lets the new interval take effect at the next Due.
    iNextDueMs = 0;
}

double UIAccelerometer::updateInterval() {
    std::lock_guard<std::mutex> hold(iLock);
    return dInterval;
}

void UIAccelerometer::setDelegate(AccelerometerDelegate* delegate) {
    std::lock_guard<std::mutex> hold(iLock);
    lpDelegate = delegate;
}

AccelerometerDelegate* UIAccelerometer::delegate() {
    std::lock_guard<std::mutex> hold(iLock);
    return lpDelegate;
}

void UIAccelerometer::resignDelegate(AccelerometerDelegate* d, double stoppedInterval) {
    std::lock_guard<std::mutex> hold(iLock);
    if (lpDelegate != d) return;
    lpDelegate = nullptr;
    dInterval = stoppedInterval;
}

// The lock is held through the call, so resignDelegate waits for it to end; a delegate that called
// back in here would deadlock.
void UIAccelerometer::Deliver(double x, double y, double z) {
    std::lock_guard<std::mutex> hold(iLock);
    if (lpDelegate) lpDelegate->accelerometerDidAccelerate(x, y, z);
}

bool UIAccelerometer::Due(long long nowMs) {
    std::lock_guard<std::mutex> hold(iLock);
    if (!lpDelegate || nowMs < iNextDueMs) return false;
    // With an interval of 0.25 s, a true answer at 1000 ms makes 1250 ms the next due time,
    // counted from now and not from the last due time.
    iNextDueMs = nowMs + static_cast<long long>(dInterval * 1000.0);
    return true;
}
