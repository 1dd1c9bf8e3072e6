#pragma once
#include <cstdint>
#include <vector>

#include "PlatformStore.h"
#include "ZQXArrays.h"
#include "ZQXObject.h"
#include "ZQXStream.h"
#include "ZQXString.h"

class ZQXEngine;
class ZQXPhoneExtras;

// The local record of started payments, "security/list.dat" in the save
// folder: a 32-bit 0, the record count N, then N records of {count,
// product identifier, user data}, integers little-endian, texts as a
// 32-bit UTF-8 byte count and the bytes. It lets a store result find the
// user data its script gave, also after a restart. Engine thread only.
class PurchaseStore {
public:
    struct PaymentInfo {
        ZQXString sUserData;
        ZQXString sProductID; // bundle identifier, ".", product name
        int32_t iCount = 0;
    };

    // A record file larger than this is not a record the engine wrote.
    static const int kMaxFileBytes = 16 * 1024 * 1024;

    ZQXTCArray<PaymentInfo> iPaymentList;
    ZQXEngine* lpEngine;
    ZQXString sFileName; // unused: the path is built at every load and save

    explicit PurchaseStore(ZQXEngine* engine) : lpEngine(engine) {}

    // Replaces the list with the file's records (a missing file: none). 0.
    int Load();
    // Replaces the list with the records in a record file's bytes (read
    // from the cursor); damaged bytes give what they hold and no more. 0.
    int LoadFrom(ZQXDataBuf& data);
    // Writes the whole list; a file that does not open is skipped. 0.
    int Save();
    // Appends a record and saves. 0.
    int NewPay(const ZQXString& userData, int count, const ZQXString& productId);
    // Removes the first record equal in all three fields and saves when one
    // went: 1, or 0 when none matched.
    int PayDone(const ZQXString& userData, int count, const ZQXString& productId);
    // The user data of the first record of product and count; empty when none.
    ZQXString UserDataFor(const ZQXString& productId, int count) const;

    ZQXString Path() const;
};

// One store result waiting for the engine thread.
class PurchaseTransaction : public ZQXObject {
public:
    ZQXDataBuf iReceipt; // purchased only
    ZQXString sProductID;
    int32_t iCount = 0;
    int32_t iStatus = 0; // 1 purchased, 2 restored, 0 failed
    // The store's transaction: the native of the script's "Payment" and what
    // "finishPurchase" finishes. Not owned.
    const PlatformStoreTransaction* lpTransaction = nullptr;

    void Free() override {}
    void Releasei() override { delete this; }
};

// The bridge between the engine and the platform store: starts and stops
// observing it, pays and finishes, and passes resolved transactions to the
// engine's queue (from the main thread).
class InAppPurchase : public PlatformStoreObserver {
public:
    // post hands tasks to the thread that stands for the main thread.
    InAppPurchase(ZQXPhoneExtras* engine, PlatformStore::Poster post);
    ~InAppPurchase() override;

    // 1 and observing when the store allows payments; 0 (logged) when not.
    int Start(const std::vector<ZQXString>& products);
    // -1 when payments are not allowed; else queues the payment, 0.
    int Pay(const ZQXString& product, int count);
    // -1 when payments are not allowed or t is no live transaction; else 0.
    int Finish(const PlatformStoreTransaction* t);
    // Stops observing. 0.
    int Stop();

    // PlatformStoreObserver: purchased, failed and restored go to the engine.
    void UpdatedTransactions(const std::vector<PlatformStoreTransaction*>& transactions) override;

    PlatformStore& Store() { return iStore; }

    uint8_t bCanPurchase = 0;
    ZQXPhoneExtras* lpEngine;

private:
    PlatformStore iStore;
};
