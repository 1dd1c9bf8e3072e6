/*
 * Gathers requests whose URL starts with a registered mask into batches, each sent to the hub as
 * one request. FormBatches empties iNetwork into iBatchInfos, or sends an item alone when no mask
 * fits; SendBatches then hands those batches to the hub and keeps them in iRunningBatches, from
 * which SweepBatches drops the finished ones.
 */
#include "ZQXCookieLedger.h"
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXHttpHub.h"
#include "ZQXPageReach.h"

ZQXAppContext& ZQXGenFileLoader::Settings() const {
    return ZQXAppContext::Of(lpHttpHub ? lpHttpHub->GetEngine() : nullptr, lpOwnSettings);
}

int ZQXGenFileLoader::AppendBatchMask(const ZQXString& mask, const ZQXString& batchURL) {
    ZQXString* value = ZQXString::Create(batchURL);
    Settings().BatchMasks().Set(mask, value);
    value->Release(); // the table holds it
    return 0;
}

int ZQXGenFileLoader::RemoveBatchMask(const ZQXString& mask) {
    Settings().BatchMasks().Remove(mask);
    return 0;
}

// The first match in the table's order wins, not the longest: with masks "ab" and "abc", either
// may take "abcd". Without a match, mask and batchURL stay as they were.
int ZQXGenFileLoader::FindBatchMask(ZQXHashTable& table, const ZQXString& url, ZQXString& mask,
                                    ZQXString& batchURL) {
    ZQXHashEnum* e = table.StartEnum();
    int found = 0;
    for (; e->Key(); e->Next()) {
        const ZQXString* key = static_cast<const ZQXString*>(e->Key());
        if (url.StartWith(*key)) {
            mask = *key;
            batchURL = static_cast<const ZQXString*>(e->Object())->ToString();
            found = 1;
            break;
        }
    }
    e->Close();
    return found;
}

void ZQXGenFileLoader::FormBatches() {
    // Items are taken from the head: a callback of a failed hand-over may
    // abandon every request, this list included.
    while (ZQXGenFileStubItem* item = iNetwork.lpHead) {
        if (item->bCancelled) {
            Recycle(item);
            continue;
        }
        ZQXString mask, batchURL;
        if (!FindBatchMask(Settings().BatchMasks(), item->sURL, mask, batchURL)) {
            SendAlone(item);
            continue;
        }
        ZQXGenBatchStub* batch = nullptr;
        // Searched from the newest, since older batches of a mask are full: were kMaxItems 10, 23
        // items would make batches of 10, 10 and 3.
        for (int i = iBatchInfos.Num() - 1; i >= 0; --i) {
            if (iBatchInfos[i].sMask == mask) {
                batch = iBatchInfos[i].lpStub;
                break;
            }
        }
        if (!batch || batch->iItems.Num() >= ZQXGenBatchStub::kMaxItems) {
            batch = new ZQXGenBatchStub(this, mask, batchURL);
            ZQXPageTicket ticket;
            if (lpHttpHub) lpHttpHub->IssuePageTicket(ticket);
            batch->bFromPublicPage = ticket.Public() ? 1 : 0;
            const int at = iBatchInfos.AddItem(BatchInfo());
            iBatchInfos[at].sMask = mask;
            iBatchInfos[at].lpStub = batch; // the record's reference
        }
        // Unlinks the item from iNetwork, which moves the loop on to the next head.
        MoveTo(item, ZQXGenFileStubItem::kBatched);
        batch->AddFileStub(item);
    }
}

void ZQXGenFileLoader::SendBatches() {
    // The count is read at each turn: a callback may abandon every request and empty the list.
    for (int i = 0; i < iBatchInfos.Num(); ++i) {
        ZQXGenBatchStub* batch = iBatchInfos[i].lpStub;
        if (batch->iItems.Num() == 1) {
            // One request needs no batch: it is fetched from its own URL.
            ZQXGenFileStubItem* item = batch->iItems[0];
            // Emptied first, so that the batch's end does not recycle an item now fetched alone.
            batch->iItems.Free();
            SendAlone(item);
            continue;
        }
        // This list keeps the batch alive once the record's reference is released below.
        iRunningBatches.AddItem(batch);
        ZQXHttpHubStub* stub =
            lpHttpHub ? lpHttpHub->Request(batch->sBatchURL, batch, batch->iItems.Num() + 300, 0, 1, 0)
                      : nullptr;
        if (stub) {
            batch->lpHttpStub = stub;
            ++stub->iRefCount;
        } else {
            // No hub, or the hub refused it (its line said why): it fails
            // like a transfer would.
            if (!lpHttpHub) ZQX_DPF(4, "No HTTP hub for: %S", ZQXHttpUtils::LogSafeURL(batch->sBatchURL));
            batch->OnHttpError(nullptr);
        }
    }
    for (int i = 0; i < iBatchInfos.Num(); ++i) {
        ZQXGenBatchStub* batch = iBatchInfos[i].lpStub;
        iBatchInfos[i].lpStub = nullptr;
        batch->Release();
    }
    iBatchInfos.Remove(0, iBatchInfos.Num()); // its storage serves the next frame's batches
}

void ZQXGenFileLoader::SweepBatches() {
    // The index stays put after a removal, as the next batch has moved into that place.
    for (int i = 0; i < iRunningBatches.Num();) {
        if (static_cast<ZQXGenBatchStub*>(iRunningBatches[i])->bFinished)
            iRunningBatches.RemoveItemAt(i); // its Free gives the items back
        else
            ++i;
    }
}
