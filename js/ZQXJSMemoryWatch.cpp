#include "ZQXJSMemoryWatch.h"

#include "ZQXJSWatchdog.h"

void zqxJSLookAtMemory(JSContext* cx) {
    ZQXJSWatchdog* w = ZQXJSWatchdog::Current();
    if (!w || w->Context() != cx) return;
    // Lowered before the look: a raise meanwhile asks for the next one.
    ZQXMemBudget::gLookDue.store(false, std::memory_order_relaxed);
    w->CheckMemory();
    // A refusal no run has taken yet (the call ran outside one) is asked
    // for again by the next call.
    if (w->RefusalUnseen()) ZQXMemBudget::RaiseLook();
}
