/*
 * Keeps the list of payments in a file below the save path. NewPay appends an entry and PayDone
 * removes a matching one, each rewriting the whole file. Load must come before the first change,
 * because Save writes only the list in memory and would replace the entries on disk.
 */
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXPurchase.h"

namespace {

// Each record holds at least its count and its two text lengths.
const int kMinRecordBytes = 12;
// The leading zero and the record count.
const int kHeaderBytes = 8;

} // namespace

ZQXString PurchaseStore::Path() const {
    return lpEngine->GetSavePath() * ZQX_T("security/list.dat");
}

int PurchaseStore::Load() {
    iPaymentList.Free();
    ZQXStream* in = ZQXStream::Create(Path(), 0);
    // A file that cannot be opened leaves the list empty and returns 0, just as a good load does.
    if (!in) return 0;
    in->Seek(0, 2);
    const int size = in->Tell();
    in->Seek(0, 0);
    // Tested before the buffer is grown to this size.
    if (size < 0 || size > kMaxFileBytes) {
        in->Close();
        ZQX_DPF(2, "purchase record: %d bytes is no record of this engine; it loads as empty", size);
        return 0;
    }
    ZQXDataBuf data;
    data.PackSkip(size);
    const int got = size > 0 ? in->Read(data.lpBuf, 1, size) : 0;
    in->Close();
    // After a short or failed read only the bytes that arrived count, so LoadFrom does not find
    // room for records in unread space.
    data.iBufSize = got > 0 ? got : 0;
    data.Rewind();
    return LoadFrom(data);
}

int PurchaseStore::LoadFrom(ZQXDataBuf& data) {
    iPaymentList.Free();
    data.ReadInt(); // header, always 0
    int n = data.ReadInt();
    if (n <= 0) return 0;
    // A count the bytes cannot hold is corrupt or hostile: only as many
    // records as could be there are made. A shorter damage still reads as
    // records of count 0 and empty texts.
    const int room = data.iBufSize > kHeaderBytes ? (data.iBufSize - kHeaderBytes) / kMinRecordBytes : 0;
    // With 44 bytes the room is (44 - 8) / 12 = 3, so a claim of 1000 records is cut to 3.
    if (n > room) {
        ZQX_DPF(2, "purchase record: %d records claimed, room for %d; reading %d", n, room, room);
        n = room;
    }
    if (n <= 0) return 0;
    const int first = iPaymentList.Add(n);
    for (int i = first; i < first + n; ++i) {
        PaymentInfo& p = iPaymentList[i];
        p.iCount = data.ReadInt();
        data.ReadStr(p.sProductID);
        data.ReadStr(p.sUserData);
    }
    return 0;
}

int PurchaseStore::Save() {
    ZQXDataBuf data;
    // The order of fields here must match the reads in LoadFrom.
    data.PackInt(0);
    data.PackInt(iPaymentList.Num());
    for (int i = 0; i < iPaymentList.Num(); ++i) {
        const PaymentInfo& p = iPaymentList[i];
        data.PackInt(p.iCount);
        data.PackStr(p.sProductID);
        data.PackStr(p.sUserData);
    }
    ZQXStream* out = ZQXStream::Create(Path(), 1);
    if (!out) return 0;
    out->Write(data.lpBuf, 1, data.iBufSize);
    out->Close();
    return 0;
}

int PurchaseStore::NewPay(const ZQXString& userData, int count, const ZQXString& productId) {
    PaymentInfo& p = iPaymentList[iPaymentList.Add(1)];
    p.sUserData = userData;
    p.sProductID = productId;
    p.iCount = count;
    return Save();
}

int PurchaseStore::PayDone(const ZQXString& userData, int count, const ZQXString& productId) {
    for (int i = 0; i < iPaymentList.Num(); ++i) {
        const PaymentInfo& p = iPaymentList[i];
        if (p.iCount == count && p.sUserData == userData && p.sProductID == productId) {
            // Only the first match goes, so two equal payments need two calls. The reference p
            // must not be used after this.
            iPaymentList.Remove(i, 1);
            Save();
            return 1;
        }
    }
    return 0;
}

ZQXString PurchaseStore::UserDataFor(const ZQXString& productId, int count) const {
    for (int i = 0; i < iPaymentList.Num(); ++i) {
        const PaymentInfo& p = iPaymentList[i];
        // Among equal payments the oldest wins, since NewPay appends at the end.
        if (p.sProductID == productId && p.iCount == count) return p.sUserData;
    }
    return ZQXString();
}
