/*
 * Turns accelerometer readings into key events for the engine. Bindings sit in one list under its
 * own lock; the add that brings the count to one starts the accelerometer, and a removal that
 * leaves the list empty stops it. For axis bindings a reading is compared with the previous one,
 * so keys go out when a threshold is crossed and not while it is held. The shake binding tests the
 * size of the previous reading instead.
 */
#include "ZQXPhoneExtras.h"

namespace {

void KeyDown(ZQXEngine* engine, int key) {
    engine->AddOSEvent(ZQXOSEVENT_KEYDOWN, static_cast<uint32_t>(key), 0);
}

void KeyUp(ZQXEngine* engine, int key) {
    engine->AddOSEvent(ZQXOSEVENT_KEYUP, static_cast<uint32_t>(key), 0);
}

} // namespace

void ZQXPhoneExtras::AddAccToKey(const ZQXString& axis, double threshold, int key, int mode) {
    AccelerometerCallback* binding = new AccelerometerCallback();
    binding->iAxis = AccelerometerCallback::AxisOf(axis);
    binding->dThreshold = threshold;
    binding->iKey = key;
    binding->iMode = mode;
    iAccBindings.Lock();
    iAccBindings.AddItem(binding);
    const bool first = iAccBindings.Num() == 1;
    iAccBindings.Unlock();
    // Gives up the local reference, so binding must not be used below this line.
    binding->Release();
    // Started outside the bindings lock: a reading holds the accelerometer's
    // lock while it takes the bindings lock.
    if (first) lpAccelerometer->Start();
}

void ZQXPhoneExtras::RemoveAccToKey(const ZQXString& axis, double threshold, int key) {
    const int wanted = AccelerometerCallback::AxisOf(axis);
    iAccBindings.Lock();
    for (int i = 0; i < iAccBindings.Num(); ++i) {
        const auto* b = static_cast<const AccelerometerCallback*>(iAccBindings[i]);
        // The threshold must be the exact double given to AddAccToKey. The mode is not compared,
        // and one call removes one match, so a binding added twice needs two removals.
        if (b->iAxis == wanted && b->dThreshold == threshold && b->iKey == key) {
            iAccBindings.RemoveItemAt(i);
            break;
        }
    }
    const bool empty = iAccBindings.Num() == 0;
    iAccBindings.Unlock();
    if (empty) lpAccelerometer->Stop();
}

void ZQXPhoneExtras::DropBindings() {
    iAccBindings.Lock();
    iAccBindings.RemoveAllItems(0);
    iAccBindings.Unlock();
}

int ZQXPhoneExtras::Bindings() {
    iAccBindings.Lock();
    const int n = iAccBindings.Num();
    iAccBindings.Unlock();
    return n;
}

// Key events are queued under the bindings lock (bindings, then the OS
// event queue); a comparison with NaN is false, so NaN never fires.
void ZQXPhoneExtras::OnAccelerometer(double x, double y, double z) {
    iAccBindings.Lock();
    for (int i = 0; i < iAccBindings.Num(); ++i) {
        const auto* b = static_cast<const AccelerometerCallback*>(iAccBindings[i]);
        const double t = b->dThreshold;
        double prev = 0.0, cur = 0.0;
        switch (b->iAxis) {
        case AccelerometerCallback::kY:
            prev = dLastY, cur = y;
            break;
        case AccelerometerCallback::kZ:
            prev = dLastZ, cur = z;
            break;
        case AccelerometerCallback::kX:
            prev = dLastX, cur = x;
            break;
        case AccelerometerCallback::kShake: {
            // From the previous reading, not this one.
            const double m = dLastX * dLastX + dLastY * dLastY + dLastZ * dLastZ - 1.0;
            // A stored reading of length 1 gives 0, while (1, 1, 0) gives 1 and fires for
            // thresholds up to 1. It fires again on each reading while this holds, and iMode plays
            // no part.
            if ((m < 0 ? -m : m) >= t) {
                KeyDown(lpEngine, b->iKey);
                KeyUp(lpEngine, b->iKey);
            }
            continue;
        }
        default:
            continue;
        }
        // With a threshold of 0.5, going from 0.4 to 0.6 rises, 0.6 to 0.7 does neither, and 0.7
        // to 0.4 falls.
        const bool rises = prev < t && cur >= t;
        const bool falls = !rises && prev > t && cur <= t;
        // A nonzero mode swaps the events, which suits negative thresholds: at -0.5, going from 0
        // to -0.6 falls and presses the key.
        if (rises) b->iMode == 0 ? KeyDown(lpEngine, b->iKey) : KeyUp(lpEngine, b->iKey);
        if (falls) b->iMode == 0 ? KeyUp(lpEngine, b->iKey) : KeyDown(lpEngine, b->iKey);
    }
    iAccBindings.Unlock();
    // Stored after the loop, so each binding is compared with the same previous reading.
    dLastX = x;
    dLastY = y;
    dLastZ = z;
}
