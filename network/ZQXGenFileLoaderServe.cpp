/*
 * Answers a file request from the cache or from a finished download. The stored copy is tried
 * first; if it is missing, outdated or expired, the request goes to the network, and what comes
 * back is either delivered and stored or leads back to the stored copy. The listener, if one is
 * set, gets the bytes or an error. Values needed after its callback are held in locals, because
 * the callback may change the item.
 */
#include "ZQXAppRights.h"
#include "ZQXCacheFile.h"
#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXOSKit.h"
#include "ZQXTextKit.h"

// The stream is rewound so that the listener reads from the first byte. Closing it stays with the
// caller, with or without a listener.
void ZQXGenFileLoader::Deliver(ZQXGenFileStubItem* item, ZQXStream* body) {
    if (!item->lpListener) return;
    body->Seek(0, 0);
    item->lpListener->OnFileLoad(item, body);
}

void ZQXGenFileLoader::Fail(ZQXGenFileStubItem* item, const char* why, int logged) {
    // The first reason stands: after "HTTP status 404" was set by the download's end, a later "no
    // stored copy to serve" does not replace it.
    if (item->sFailure.Len() == 0) item->sFailure = ZQXString(why);
    if (!logged && TellsRefusal(item, why))
        ZQX_DPF(1, "File not loaded: %S (%S)", ZQXHttpUtils::LogSafeURL(item->sURL), item->sFailure);
    if (item->lpListener) item->lpListener->OnFileError(item);
}

void ZQXGenFileLoader::WriteSaveCopy(const ZQXString& path, const ZQXMemStream* body) {
    // An empty save path means that no copy was asked for.
    if (path.Len() == 0) return;
    // A guest's targets lie in its partition, which alone it writes.
    ZQXFolderGuard guest;
    if (Settings().IsGuest()) guest.AddFolder(Settings().GetGuestFolder());
    const ZQXFolderGuard& guard = Settings().IsGuest() ? guest : iSaveGuard;
    if (!ZQXAppRights::MayFill(lpHttpHub ? lpHttpHub->GetEngine() : nullptr, body->iData.iBufSize,
                               "download"))
        return;
    if (guard.WriteFile(path, body->iData.lpBuf, body->iData.iBufSize) != 0)
        ZQX_DPF(1, "Can't save file: %S (outside the save, cache and temp folders, through a link, or not writable)",
                path);
}

int ZQXGenFileLoader::LookUpCache(ZQXGenFileStubItem* item) {
    if (item->dwFlags & ZQXGenFileStubItem::kNoCache) {
        // The empty path also switches off the later steps that test it: no If-Modified-Since
        // header, no storing of the download, and no stored copy to fall back on.
        item->sCacheFile.Empty();
        return 0;
    }
    URL2Path(item->sURL, item->sCacheFile);
    // Zero stands unless an expired copy is found below, so a time left by an earlier look-up is
    // not sent to the server.
    item->iModified.SetTimer(0);

    ZQXCacheHeader header;
    ZQXMemStream* body = nullptr;
    const int read = ZQXCacheFile::Read(item->sCacheFile, header, &body);
    // A copy refused for want of memory is kept: the answer is fetched anew.
    if (read == ZQXCacheFile::kMissing || read == ZQXCacheFile::kNoMemory) return 0;
    // A copy older than the version asked for is useless for good: stored as 3 and asked for as 4,
    // it is deleted and fetched anew.
    if (read == ZQXCacheFile::kShort || header.iVersion < item->iVersion) {
        if (body) body->Close();
        ZQXOSKit::DeleteFile(item->sCacheFile);
        return 0;
    }
    const int64_t now = ZQXDate::NowTime();
    // Unlike an outdated version, an expired copy stays on disk, since a 304 answer carries no
    // body and ServeStored then delivers this one.
    if (!(item->dwFlags & ZQXGenFileStubItem::kAnyAge) && header.IsExpired(now)) {
        body->Close();
        item->iModified.SetTimer(header.iModified); // revalidated with If-Modified-Since
        return 0;
    }

    // What the listener's callback may change is taken first.
    const ZQXString cacheFile = item->sCacheFile;
    const ZQXString savePath = item->sSavePath;
    item->sType = header.sType;
    Deliver(item, body);
    WriteSaveCopy(savePath, body);
    body->Close();
    header.iLastUse = now;
    ZQXCacheFile::RewriteHeader(cacheFile, header);
    return 1;
}

void ZQXGenFileLoader::StoreDownload(ZQXGenFileStubItem* item, ZQXHttpHubStub* stub, ZQXDataBuf& bytes) {
    ZQXString type;
    stub->GetResponseHeader(ZQX_T("Content-Type"), type);
    item->sType = type;

    ZQXCacheHeader header;
    header.iMaxAge = -1;
    int store = !(item->dwFlags & ZQXGenFileStubItem::kNoStore) && item->sCacheFile.Len() > 0;
    ZQXString control;
    if (stub->GetResponseHeader(ZQX_T("Cache-control"), control) == 0) {
        control = control.ToLowerCase();
        if (control == ZQX_T("no-cache")) {
            store = 0;
        } else if (control.StartWith(ZQX_T("max-age"))) {
            // Mid(8) skips the eight characters of "max-age=", so "max-age=600" gives 600. A
            // result of 0 keeps the answer out of the cache.
            header.iMaxAge = ZQXTextKit::Atoi(*control.Mid(8, 0x40000000));
            if (header.iMaxAge == 0) store = 0;
        }
    }
    ZQXDate modified;
    stub->GetLastModified(modified);
    header.iModified = modified.GetTimer();
    header.iVersion = item->iVersion;
    header.iSize = bytes.iBufSize;
    header.sType = type;
    const ZQXString cacheFile = item->sCacheFile;
    const ZQXString savePath = item->sSavePath;

    ZQXMemStream* body = ZQXMemStream::Create(bytes, 0);
    Deliver(item, body);
    if (store) {
        WriteSaveCopy(savePath, body);
        header.iLastUse = header.iFetched = ZQXDate::NowTime();
        // A file that cannot be written is not reported: the listener has its bytes.
        ZQXFolderGuard guest;
        if (Settings().IsGuest()) guest.AddFolder(CacheRoot());
        if (ZQXCacheFile::Write(Settings().IsGuest() ? guest : iCacheGuard, cacheFile, header,
                                body->iData.lpBuf) == 0)
            HoldCacheToLimit(cacheFile);
    }
    body->Close();
}

// A 304 confirms the stored copy, so its fetch time is renewed. After another status, such as 500,
// a copy of any age is served but keeps its old fetch time.
void ZQXGenFileLoader::ServeAfterAnswer(ZQXGenFileStubItem* item, int status) {
    ServeStored(item, status == 304 ? kRefreshFetched : kAnyStoredAge);
}

void ZQXGenFileLoader::ServeAfterFailure(ZQXGenFileStubItem* item) {
    ServeStored(item, kUnexpiredOnly);
}

// Ends the request in one of two ways: the stored copy is delivered and its header rewritten, or
// Fail reports to the listener. A copy cut short is deleted first, so that it is not met again.
void ZQXGenFileLoader::ServeStored(ZQXGenFileStubItem* item, int mode) {
    const ZQXString cacheFile = item->sCacheFile;
    if (cacheFile.Len() == 0) return Fail(item, "no stored copy to serve");
    ZQXCacheHeader header;
    ZQXMemStream* body = nullptr;
    const int read = ZQXCacheFile::Read(cacheFile, header, &body);
    if (read == ZQXCacheFile::kShort) ZQXOSKit::DeleteFile(cacheFile);
    if (read != ZQXCacheFile::kOk) return Fail(item, "no stored copy to serve");

    const int64_t now = ZQXDate::NowTime();
    // When the network fails, an expired copy is not used.
    if (mode == kUnexpiredOnly && header.IsExpired(now)) {
        body->Close();
        return Fail(item, "no stored copy to serve");
    }
    // The item takes on the version of the copy really served, which the listener can then read
    // from it.
    item->iVersion = header.iVersion;
    item->sType = header.sType;
    Deliver(item, body);
    body->Close();
    header.iLastUse = now;
    if (mode == kRefreshFetched) header.iFetched = now;
    ZQXCacheFile::RewriteHeader(cacheFile, header);
}
