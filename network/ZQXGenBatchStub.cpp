#include "ZQXCookieLedger.h"
#include "ZQXGenFileLoader.h"
#include "ZQXRef.h"

ZQXGenBatchStub::ZQXGenBatchStub(ZQXGenFileLoader* loader, const ZQXString& mask, const ZQXString& batchURL)
    : lpLoader(loader), sMask(mask), sBatchURL(batchURL) {}

int ZQXGenBatchStub::AddFileStub(ZQXGenFileStubItem* item) {
    iItems.AddItem(item);
    return 0;
}

void ZQXGenBatchStub::BuildRequestBody(ZQXDataBuf& body) const {
    body.PackInt(iItems.Num());
    for (int i = 0; i < iItems.Num(); ++i) {
        body.PackStr(iItems[i]->sURL);
        body.PackStr(iItems[i]->iModified.ToString()); // the time 0 without a stale copy
    }
}

void ZQXGenBatchStub::CancelRequest() {
    ZQXHttpHubStub* stub = lpHttpStub;
    if (!stub) return;
    ZQXRef<ZQXHttpHubStub> hold = zqxProtect(stub); // OnHttpCancel forgets it inside the call
    stub->Cancel();
    if (lpHttpStub == stub) {
        lpHttpStub = nullptr;
        stub->Release();
    }
}

void ZQXGenBatchStub::Free() {
    CancelRequest();
    for (int i = 0; i < iItems.Num(); ++i)
        lpLoader->Recycle(iItems[i]);
    iItems.Free();
}

int ZQXGenBatchStub::OnHttpOpen(ZQXHttpHubStub* stub) {
    if (stub != lpHttpStub) return 0;
    ZQXDataBuf body;
    BuildRequestBody(body);
    stub->SetRequestMethod(ZQX_T("POST"));
    stub->SetSendDataBuf(body);
    return 0;
}

int ZQXGenBatchStub::OnHttpDone(ZQXHttpHubStub* stub) {
    if (!stub || stub != lpHttpStub) return 0;
    bFinished = 1;
    // Our reference now keeps the stub for the reading below.
    ZQXRef<ZQXHttpHubStub> stubRef = ZQXRef<ZQXHttpHubStub>::Adopt(std::exchange(lpHttpStub, nullptr));
    // An item's client may abandon the loader's batches meanwhile.
    ZQXRef<ZQXGenBatchStub> hold = zqxProtect(this);
    ZQXDataBuf body;
    if (stub->GetStatusCode() == 200 && stub->ReadAllData(body) == 0)
        Split(body);
    else
        FailAll();
    return 0;
}

int ZQXGenBatchStub::OnHttpError(ZQXHttpHubStub* stub) {
    if (stub != lpHttpStub) return 0; // null: no hub took the batch
    bFinished = 1;
    lpHttpStub = nullptr;
    if (stub) stub->Release();
    // An item's client may abandon the loader's batches meanwhile.
    ZQXRef<ZQXGenBatchStub> hold = zqxProtect(this);
    FailAll();
    return 0;
}

int ZQXGenBatchStub::OnHttpCancel(ZQXHttpHubStub* stub) {
    if (!stub || stub != lpHttpStub) return 0;
    bFinished = 1;
    lpHttpStub = nullptr;
    stub->Release();
    return 0;
}

void ZQXGenBatchStub::FailAll() {
    for (int i = 0; i < iItems.Num() && !bAbandoned; ++i) {
        ZQXGenFileStubItem* item = iItems[i];
        if (item->bCancelled) continue;
        iFake.sURL = item->sURL;
        iFake.sType.Empty();
        iFake.iStatus = 0;
        iFake.iMaxAge = 0;
        iFake.lpData = nullptr;
        iFake.iLength = 0;
        item->OnHttpError(&iFake);
    }
}

namespace {

// Reads the parts of a batch answer, never past its end.
class PartReader {
public:
    explicit PartReader(const ZQXDataBuf& body) : lpData(body.lpBuf), iSize(body.iBufSize) {}

    // 0 with the part's fields, or -1 when the part is not there whole.
    int Next(int& status, ZQXString& type, int& maxAge, const unsigned char*& data, int& length) {
        int typeLength = 0;
        if (Int(status) || Int(typeLength) || typeLength < 0 || typeLength > Left()) return -1;
        type.FromText8(reinterpret_cast<const char*>(lpData + iAt), typeLength);
        iAt += typeLength;
        if (Int(maxAge) || Int(length) || length < 0 || length > Left()) return -1;
        data = lpData + iAt;
        iAt += length;
        return 0;
    }

private:
    int Left() const { return iSize - iAt; }
    int Int(int& value) {
        if (Left() < 4) return -1;
        const unsigned char* p = lpData + iAt;
        value = static_cast<int>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        iAt += 4;
        return 0;
    }

    const unsigned char* lpData;
    int iSize;
    int iAt = 0;
};

} // namespace

void ZQXGenBatchStub::Split(const ZQXDataBuf& body) {
    PartReader reader(body);
    // A part cut short (or missing) fails, and so does every part after it:
    // each such request falls back on its cached copy.
    int broken = 0;
    for (int i = 0; i < iItems.Num() && !bAbandoned; ++i) {
        int status = 0, maxAge = 0, length = 0;
        const unsigned char* data = nullptr;
        ZQXString type;
        if (!broken && reader.Next(status, type, maxAge, data, length) != 0) broken = 1;
        if (broken) {
            status = maxAge = length = 0;
            data = nullptr;
            type.Empty();
        }
        ZQXGenFileStubItem* item = iItems[i];
        if (item->bCancelled) continue;
        if (bFromPublicPage && ZQXCookieLedger::JarKeyOfURL(item->sURL) != ZQXCookieLedger::JarKeyOfURL(sBatchURL))
            item->dwFlags |= ZQXGenFileStubItem::kNoStore;
        iFake.sURL = item->sURL;
        iFake.sType = type;
        iFake.iStatus = status;
        iFake.iMaxAge = maxAge;
        iFake.lpData = data;
        iFake.iLength = length;
        item->OnHttpDone(&iFake);
    }
}
