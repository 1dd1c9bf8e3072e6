#include "ZQXJSBinding.h"
#include "ZQXPhoneExtras.h"
#include "ZQXPhoneNatives.h"
#include "ZQXShellText.h"

void ZQXPhoneExtras::OnPurchaseEvent(const PlatformStoreTransaction& t) {
    PurchaseTransaction* result = new PurchaseTransaction();
    result->lpTransaction = &t;
    result->sProductID = ZQXFromUtf8(t.product);
    result->iCount = t.quantity;
    if (t.state == PlatformStoreScript::kPurchased) {
        result->iStatus = 1;
        result->iReceipt.PackData(t.receipt.data(), static_cast<int>(t.receipt.size()));
    } else if (t.state == PlatformStoreScript::kRestored) {
        result->iStatus = 2;
    }
    iPurchaseQueue.Lock();
    iPurchaseQueue.AddItem(result);
    iPurchaseQueue.Unlock();
    result->Release(); // the queue holds it
}

int ZQXPhoneExtras::QueuedPurchases() {
    iPurchaseQueue.Lock();
    const int n = iPurchaseQueue.Num();
    iPurchaseQueue.Unlock();
    return n;
}

void ZQXPhoneExtras::DeliverPurchases(JSContext* cx, JS::HandleValue callback, JS::HandleObject thisObj) {
    // The results leave the queue under its lock; the scripts run after it
    // is released, since a callback may start or stop the store, which
    // waits for the main thread, which may be adding to this queue.
    ZQXVector results;
    iPurchaseQueue.Lock();
    for (int i = 0; i < iPurchaseQueue.Num(); ++i)
        results.AddItem(iPurchaseQueue[i]);
    iPurchaseQueue.RemoveAllItems(0);
    iPurchaseQueue.Unlock();

    JS::RootedObject self(cx, thisObj ? thisObj.get() : lpEngine->GetJSGlobalObj());
    for (int i = 0; i < results.Num(); ++i) {
        const auto* result = static_cast<const PurchaseTransaction*>(results[i]);
        JS::RootedObject payment(
            cx, zqxJSNewPayment(cx, *result, iPurchaseStore.UserDataFor(result->sProductID, result->iCount)));
        if (!payment) continue;
        JS::RootedValueArray<1> argv(cx);
        argv[0].setObject(*payment);
        JS::RootedValue ignored(cx);
        zqxJSCall(cx, self, callback, argv, &ignored);
    }
}
