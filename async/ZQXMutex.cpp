/*
 * Makes a shared mutex on first use without needing another lock: racing threads may each create
 * one, but the compare-exchange lets a single one into the slot.
 */
#include "ZQXMutex.h"

ZQXMutex* ZQXMutex::CreateOnce(ZQXMutex*& slot) {
    ZQXMutex* current = __atomic_load_n(&slot, __ATOMIC_ACQUIRE);
    if (current) return current;
    ZQXMutex* made = Create();
    if (__atomic_compare_exchange_n(&slot, &current, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
        return made;
    made->Close(); // another thread made one first
    // The failed exchange has loaded the winner's pointer into current.
    return current;
}
