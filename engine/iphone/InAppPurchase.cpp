/*
 * Links the engine to the platform store: payments go down to it, and settled transactions come
 * back through UpdatedTransactions to OnPurchaseEvent. Start asks whether payments are allowed and
 * sets the flag that Pay, Finish and Stop test.
 */
#include "ZQXDebug.h"
#include "ZQXPhoneExtras.h"
#include "ZQXPurchase.h"
#include "ZQXShellText.h"

InAppPurchase::InAppPurchase(ZQXPhoneExtras* engine, PlatformStore::Poster post)
    : lpEngine(engine), iStore(std::move(post)) {}

InAppPurchase::~InAppPurchase() {
    iStore.RemoveObserver(this);
}

int InAppPurchase::Start(const std::vector<ZQXString>& products) {
    bCanPurchase = iStore.CanMakePayments() ? 1 : 0;
    if (!bCanPurchase) {
        ZQX_DPF(2, "store: payments are refused (no scripted store was enabled)");
        return 0;
    }
    // The local store knows its products from its script: the products
    // request has nothing to ask.
    (void)products;
    // Removed first so that a repeated Start does not leave this object registered twice.
    iStore.RemoveObserver(this);
    iStore.AddObserver(this);
    return 1;
}

int InAppPurchase::Pay(const ZQXString& product, int count) {
    if (!bCanPurchase) return -1;
    return iStore.AddPayment(ZQXToUtf8(product), count);
}

int InAppPurchase::Finish(const PlatformStoreTransaction* t) {
    if (!bCanPurchase) return -1;
    return iStore.FinishTransaction(t);
}

int InAppPurchase::Stop() {
    // The flag stays set, so Pay and Finish still reach the store after Stop; only the reports
    // end.
    if (bCanPurchase) iStore.RemoveObserver(this);
    return 0;
}

void InAppPurchase::UpdatedTransactions(const std::vector<PlatformStoreTransaction*>& transactions) {
    for (const PlatformStoreTransaction* t : transactions) {
        const int s = t->state;
        // Transactions in other states are skipped.
        if (s == PlatformStoreScript::kPurchased || s == PlatformStoreScript::kFailed ||
            s == PlatformStoreScript::kRestored)
            lpEngine->OnPurchaseEvent(*t);
    }
}
