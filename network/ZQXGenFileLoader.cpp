#include "ZQXGenFileLoader.h"

#include "ZQXDebug.h"
#include "ZQXJSEnding.h"
#include "ZQXURLBound.h"
#include "ZQXUnpackJobs.h"

ZQXGenFileLoader::ZQXGenFileLoader(ZQXHttpHub* hub, const ZQXString& cachePath, const ZQXString& resPath,
                                   const ZQXString& dodPath, const ZQXString& widgetPath)
    : sResPath(resPath), sCachePath(cachePath), sDodPath(dodPath), sWidgetPath(widgetPath), lpHttpHub(hub) {
    GrowPool(kFirstItems);
    iCacheGuard.AddFolder(sCachePath);
    // Save targets: the cache; the engine adds its save and temp folders.
    // Never the resource folder: its pages run with local rights.
    iSaveGuard.AddFolder(sCachePath);
    iReadGuard.AddFolder(sResPath);
    iReadGuard.AddFolder(sWidgetPath);
    iReadGuard.AddFolder(sCachePath);
    BuildCacheFolder(sCachePath);
}

ZQXGenFileLoader::~ZQXGenFileLoader() {
    // Every hub request of an item or a batch is cancelled first, so no
    // late callback can reach a freed item.
    AbandonRequests();
    // No unpacking thread outlives the loader's folders' owner.
    ZQXUnpackJobs::Shared().Stop(sWidgetPath);
    for (int i = 0; i < iAllItems.Num(); ++i)
        delete iAllItems[i];
    iAllItems.Free();
}

void ZQXGenFileLoader::GrowPool(int n) {
    for (int i = 0; i < n; ++i) {
        ZQXGenFileStubItem* item = new ZQXGenFileStubItem();
        item->lpLoader = this;
        iAllItems.AddItem(item);
        iFreeItems.Append(item);
    }
}

ZQXGenFileLoader::ItemList* ZQXGenFileLoader::ListOf(int where) {
    switch (where) {
    case ZQXGenFileStubItem::kFree:
        return &iFreeItems;
    case ZQXGenFileStubItem::kWaiting:
        return &iWaiting;
    case ZQXGenFileStubItem::kNetwork:
        return &iNetwork;
    case ZQXGenFileStubItem::kLoading:
        return &iLoading;
    default:
        return nullptr; // a batch holds it
    }
}

void ZQXGenFileLoader::MoveTo(ZQXGenFileStubItem* item, int where) {
    if (ItemList* from = ListOf(item->iWhere)) from->Unlink(item);
    item->iWhere = where;
    ItemList* to = ListOf(where);
    if (to == &iFreeItems)
        to->Push(item); // the item used last is handed out first
    else if (to)
        to->Append(item);
}

void ZQXGenFileLoader::Recycle(ZQXGenFileStubItem* item) {
    if (item->iWhere == ZQXGenFileStubItem::kFree) return;
    LeaveCall(item);
    // A pooled item must never hear from the hub again.
    item->lpListener = nullptr;
    if (item->lpHttpStub) item->Cancel();
    MoveTo(item, ZQXGenFileStubItem::kFree);
    --iUsedNum;
}

void ZQXGenFileLoader::FinishIfSame(ZQXGenFileStubItem* item, uint32_t use) {
    // A client's callback may have abandoned every request and reused this item.
    if (item->iUse == use) Recycle(item);
}

ZQXGenFileStubItem* ZQXGenFileLoader::TakeItem(const ZQXString& url, unsigned long flags, int version,
                                               int hubNumber, ZQXFileListener* listener) {
    if (iFreeItems.IsEmpty()) {
        const int half = iAllItems.Num() / 2;
        GrowPool(half > 10 ? half : 10);
    }
    ZQXGenFileStubItem* item = iFreeItems.lpHead;
    item->Reset();
    ++item->iUse;
    item->sURL = url;
    item->dwFlags = flags;
    item->iVersion = version;
    item->iHubNumber = hubNumber;
    item->lpListener = listener;
    MoveTo(item, ZQXGenFileStubItem::kWaiting);
    ++iUsedNum;
    JoinCall(item);
    if (item->bFirstOfCall) ZQX_DPF(1, "LoadFile, url : %S", ZQXHttpUtils::LogSafeURL(url));
    return item;
}

ZQXFileLoaderStub* ZQXGenFileLoader::LoadFile(const ZQXString& url, unsigned long flags, int version,
                                              int hubNumber, ZQXFileListener* listener) {
    if (ZQXURLBound::Refused(url, "load") || ZQXJSEnding::Refused("load of", url)) return nullptr;
    return TakeItem(url, flags, version, hubNumber, listener);
}

ZQXFileLoaderStub* ZQXGenFileLoader::SaveFile(const ZQXString& url, const ZQXString& savePath,
                                              unsigned long flags, int hubNumber, ZQXFileListener* listener) {
    if (ZQXURLBound::Refused(url, "download") || ZQXJSEnding::Refused("download of", url)) return nullptr;
    ZQXGenFileStubItem* item = TakeItem(url, flags, 0, hubNumber, listener);
    item->sSavePath = MapSavePath(savePath);
    return item;
}

ZQXFileLoaderStub* ZQXGenFileLoader::LoadWithPost(const ZQXString& url, int hubNumber,
                                                  ZQXFileListener* listener, ZQXDataBuf& body) {
    if (ZQXURLBound::Refused(url, "post") || ZQXJSEnding::Refused("post to", url)) return nullptr;
    ZQXGenFileStubItem* item = TakeItem(url, ZQXGenFileStubItem::kNoCache, 0, hubNumber, listener);
    item->iPostData.PackData(body.lpBuf, body.iBufSize);
    return item;
}

int ZQXGenFileLoader::Cancel() {
    AbandonRequests();
    return 0;
}

void ZQXGenFileLoader::AbandonRequests() {
    // Items may be unlinked under a walk of Update's: take heads, never walk.
    for (ItemList* list : {&iWaiting, &iNetwork, &iLoading})
        while (ZQXGenFileStubItem* item = list->lpHead)
            Recycle(item); // cancels a hub request first
    for (int i = 0; i < iBatchInfos.Num(); ++i) {
        ZQXGenBatchStub* batch = iBatchInfos[i].lpStub;
        iBatchInfos[i].lpStub = nullptr;
        batch->bAbandoned = 1;
        batch->Release(); // its Free returns its items
    }
    iBatchInfos.Free();
    for (int i = 0; i < iRunningBatches.Num(); ++i) {
        auto* batch = static_cast<ZQXGenBatchStub*>(iRunningBatches[i]);
        batch->bAbandoned = 1;
        batch->CancelRequest();
    }
    iRunningBatches.RemoveAllItems(0);
}
