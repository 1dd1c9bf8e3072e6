#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ZQXAppContext.h"
#include "ZQXArrays.h"
#include "ZQXDate.h"
#include "ZQXFileListener.h"
#include "ZQXFileLoader.h"
#include "ZQXFolderGuard.h"
#include "ZQXHttpAnswerStub.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXVector.h"

class ZQXGenFileLoader;
class ZQXGenBatchStub;

// One file request: the handle a client gets and, while its download runs,
// the HTTP hub's listener. Items live in the loader's pool for the loader's
// whole life and are reused; iUse counts the uses, so code that called out
// to a client can tell whether its item was recycled meanwhile.
class ZQXGenFileStubItem : public ZQXFileLoaderStub, public ZQXHttpHubListener {
public:
    // Request flags.
    enum { kNoCache = 1, kNoStore = 2, kAnyAge = 4 };
    // Which list the item is on.
    enum { kFree, kWaiting, kNetwork, kLoading, kBatched };

    ZQXString sURL;      // for "dod://" with a desktop prefix, the fetched URL
    ZQXString sSavePath; // where a cached or stored download is copied; empty for none
    // Lower-cased extension ("res://", local "dod://"), the "Content-Type"
    // or stored type (downloads), else empty.
    ZQXString sType;
    ZQXFileListener* lpListener = nullptr; // null after Cancel
    unsigned long dwFlags = 0;
    int iVersion = 0;
    int iHubNumber = 0;
    ZQXHttpHubStub* lpHttpStub = nullptr; // the hub's stub while it runs (one reference held)
    int bCancelled = 0;
    int bDone = 0;        // the hub reported the end of the download
    ZQXDate iModified{0}; // Last-Modified of a stale copy, sent as "If-Modified-Since"
    ZQXString sCacheFile; // empty when the request does not use the cache
    ZQXDataBuf iPostData; // body of a post
    // Why the request failed, in words for a person (empty while it has
    // not): read by the listener's OnFileError.
    ZQXString sFailure;
    ZQXGenFileStubItem* lpPre = nullptr;
    ZQXGenFileStubItem* lpNext = nullptr;

    ZQXGenFileLoader* lpLoader = nullptr;
    int iWhere = kFree;
    uint32_t iUse = 0;
    unsigned iCall = 0;       // the call it came from (ZQXNesting::ReadNumber), 0 for none
    bool bFirstOfCall = true; // the call's first name, whose lines are told

    ZQXGenFileStubItem() = default;
    ~ZQXGenFileStubItem() override = default;
    ZQXGenFileStubItem(const ZQXGenFileStubItem&) = delete;
    ZQXGenFileStubItem& operator=(const ZQXGenFileStubItem&) = delete;

    // ZQXFileLoaderStub
    int Cancel() override;
    ZQXString Failure() const override { return sFailure; }

    // ZQXHttpHubListener
    int OnHttpOpen(ZQXHttpHubStub* stub) override;
    int OnHttpDownload(ZQXHttpHubStub* stub) override;
    int OnHttpError(ZQXHttpHubStub* stub) override;
    int OnHttpDone(ZQXHttpHubStub* stub) override;
    int OnHttpCancel(ZQXHttpHubStub* stub) override;

    // Takes one reference on the hub's stub of the download.
    void HoldHttpStub(ZQXHttpHubStub* stub);
    // Drops it when it is the one held (a batch answers through a stub of its own).
    void ForgetHttpStub(ZQXHttpHubStub* stub);
    // Clears the request for a new use.
    void Reset();
};

// Many small files of one server fetched with one request: the URLs are
// posted to a batch service whose answer holds one part per file. Each item
// then sees its part through the embedded FakeHttpStub, so the item's own
// download handling (caching included) runs unchanged.
class ZQXGenBatchStub : public ZQXObject, public ZQXHttpHubListener {
public:
    // A hub stub over one part of the batch answer. Embedded in the batch:
    // its Free does nothing and nobody releases it.
    class FakeHttpStub : public ZQXHttpAnswerStub {
    public:
        ZQXString sURL;
        ZQXString sType;
        int iStatus = 0;
        int iMaxAge = 0;
        const unsigned char* lpData = nullptr;
        int iLength = 0;

        void Releasei() override {}
        int GetStatusCode() override { return iStatus; }
        int GetLastModified(ZQXDate& date) override; // now
        // "Content-Type" gives the part's type, "Cache-control" "max-age=N";
        // any other name leaves value as it was. 0 in every case.
        int GetResponseHeader(const ZQXString& name, ZQXString& value) override;
        int GetContentLength() override { return iLength; }
        int ReadAllData(ZQXDataBuf& buf) override; // appends the part
        int Cancel() override { return 0; }
    };

    // Batches of more requests are split.
    static const int kMaxItems = 10;

    ZQXHttpHubStub* lpHttpStub = nullptr; // the batch request while it runs (one reference held)
    ZQXGenFileLoader* lpLoader;
    ZQXTArray<ZQXGenFileStubItem*> iItems;
    ZQXString sMask;
    ZQXString sBatchURL;
    int bFinished = 0;
    int bAbandoned = 0; // the loader gave the batch up: no item is answered any more
    // Formed while a page from a public address runs: what its service
    // sends for another host's files is delivered, never cached as theirs.
    int bFromPublicPage = 0;
    FakeHttpStub iFake;

    ZQXGenBatchStub(ZQXGenFileLoader* loader, const ZQXString& mask, const ZQXString& batchURL);
    ZQXGenBatchStub(const ZQXGenBatchStub&) = delete;
    ZQXGenBatchStub& operator=(const ZQXGenBatchStub&) = delete;

    int AddFileStub(ZQXGenFileStubItem* item);
    // The body posted to the batch service.
    void BuildRequestBody(ZQXDataBuf& body) const;
    // Stops the batch request at the hub when it still runs; no item is told.
    void CancelRequest();

    // ZQXObject: Free returns the items to the loader's pool and cancels the
    // batch request when it still runs.
    void Free() override;
    void Releasei() override { delete this; }

    // ZQXHttpHubListener
    int OnHttpOpen(ZQXHttpHubStub* stub) override;
    int OnHttpDownload(ZQXHttpHubStub*) override { return 0; }
    int OnHttpError(ZQXHttpHubStub* stub) override;
    int OnHttpDone(ZQXHttpHubStub* stub) override;
    int OnHttpCancel(ZQXHttpHubStub* stub) override;

private:
    ~ZQXGenBatchStub() override = default;
    // Answers every item still waiting with a failed part.
    void FailAll();
    // Splits a 200 answer into the items' parts.
    void Split(const ZQXDataBuf& body);
};

// The engine's file loader. URLs of "file://", "res://", "uwp://" and (with
// no desktop prefix) "dod://" are served from local folders in the update;
// "http://" URLs, and "dod://" URLs joined to the desktop prefix, go through
// the download cache and the HTTP hub, alone or in batches.
//
// Engine thread only: the request calls, Update, and the hub's callbacks.
// Not reference-counted; the engine deletes it after CloseCache.
class ZQXGenFileLoader : public ZQXFileLoader {
public:
    typedef ZQXTLinkList<ZQXGenFileStubItem> ItemList;

    struct BatchInfo {
        ZQXString sMask;
        ZQXGenBatchStub* lpStub = nullptr; // one reference
    };

    static const int kFirstItems = 20;
    static const int kWaitingBudget = 8;  // waiting requests served per frame
    static const int kLoadingSweep = 100; // loading requests examined per frame

    ZQXString sResPath;
    ZQXString sCachePath;
    // Set while a desktop file is looked up: those have an application cache
    // of their own ("dod").
    bool bDesktopLookUp = false;
    ZQXString sDodPath; // a URL prefix ("dktpath"), not a folder
    ZQXString sWidgetPath;
    ZQXHttpHub* lpHttpHub;
    int iLocalFiles = 1; // "file://" and plain paths readable (not for a remote application)

    ZQXTArray<ZQXGenFileStubItem*> iAllItems; // owns every item
    ItemList iFreeItems;
    int iUsedNum = 0;
    ItemList iWaiting;
    ItemList iNetwork; // this frame's misses, only inside Update
    ItemList iLoading;

    mutable std::unique_ptr<ZQXAppContext> lpOwnSettings; // a hub of no engine's
    ZQXTCArray<BatchInfo> iBatchInfos; // batches formed in this frame
    ZQXVector iRunningBatches;

    ZQXFolderGuard iCacheGuard; // cache files go only into the cache folder
    ZQXFolderGuard iSaveGuard;  // save targets: the engine's writable folders
    ZQXFolderGuard iReadGuard;  // what pages may read: the writable folders and the bundle
    ZQXFolderGuard iAppGuard;   // the folder of an application loaded from "file://"
    ZQXStrings iChosenFiles;    // lexical paths of files the player chose in dialogs

    ZQXGenFileLoader(ZQXHttpHub* hub, const ZQXString& cachePath, const ZQXString& resPath,
                     const ZQXString& dodPath, const ZQXString& widgetPath);
    ~ZQXGenFileLoader() override;
    void SetApplicationURL(const ZQXString& url) override;
    const char* PageRefusal(const ZQXString& url) const override;
    bool WidensRights(const ZQXString& url) const override;
    int IsRemoteApplication() const override { return iLocalFiles ? 0 : 1; }
    ZQXString ReadablePath(const ZQXString& target, const char* door) override;
    void AllowChosenFile(const ZQXString& path) override;
    ZQXGenFileLoader(const ZQXGenFileLoader&) = delete;
    ZQXGenFileLoader& operator=(const ZQXGenFileLoader&) = delete;

    // Save targets may also go to these folders (the engine's save and temp
    // folders); the cache folder is trusted from the start, the resource
    // folder never (its pages run with local rights).
    void AddWritableFolder(const ZQXString& folder) {
        iSaveGuard.AddFolder(folder);
        iReadGuard.AddFolder(folder);
    }
    // Pages may also read (not write) below this folder (the bundle).
    void AddReadableFolder(const ZQXString& folder) { iReadGuard.AddFolder(folder); }

    // ZQXFileLoader
    ZQXString GetAbsolutePath(const ZQXString& url) override;
    ZQXFileLoaderStub* LoadFile(const ZQXString& url, unsigned long flags, int version, int hubNumber,
                                ZQXFileListener* listener) override;
    ZQXFileLoaderStub* SaveFile(const ZQXString& url, const ZQXString& savePath, unsigned long flags,
                                int hubNumber, ZQXFileListener* listener) override;
    ZQXFileLoaderStub* LoadWithPost(const ZQXString& url, int hubNumber, ZQXFileListener* listener,
                                    ZQXDataBuf& body) override;
    int Cancel() override;
    int IsInCache(const ZQXString& url, unsigned long flags) override;
    int AppendBatchMask(const ZQXString& mask, const ZQXString& batchURL) override;
    int RemoveBatchMask(const ZQXString& mask) override;
    // The running application's context: the batch masks and the
    // application cache's name are its.
    ZQXAppContext& Settings() const;
    int SetAppCache(const ZQXString& name) override;
    int CloseAppCache() override;
    int ClearAppCache(const ZQXString& pattern) override;
    int ClearSystemCache(const ZQXString& pattern) override;
    int GetSystemCacheSize() override { return 0; }
    int GetAppCacheSize() override { return 0; }
    int ShrinkSystemCache(int days) override;
    ZQXString OwnFilePrefix() const override;
    int ShrinkAppCache(int days) override;
    int InitCache() override;
    int CloseCache() override;
    int Update() override;

    // ---- Download cache ----
    // The bound of the download cache's files together: past it, the least
    // recently used give way.
    static constexpr int64_t kCacheLimit = int64_t{64} << 20;
    int64_t iCacheLimit = kCacheLimit;
    int64_t iCacheBytes = -1; // what the cache holds, counted at the first store
    // A guest's cache (its partition's) has a bound of its own.
    static constexpr int64_t kGuestCacheLimit = int64_t{16} << 20;
    int64_t iGuestCacheLimit = kGuestCacheLimit;
    int64_t iGuestCacheBytes = -1; // what sGuestCacheRoot holds
    ZQXString sGuestCacheRoot;
    // The running application's cache folder: a guest's is its partition's.
    ZQXString CacheRoot() const;
    // The cache file at path was written: holds the cache to its bound.
    void HoldCacheToLimit(const ZQXString& path);
    // The prefix of the running application's cache files: the application
    // cache's name, behind one of its own host's for an application from a
    // public address that is no guest yet (a guest's lie in its partition).
    ZQXString CachePrefix() const;
    // The cache file of url under the current application cache.
    void URL2Path(const ZQXString& url, ZQXString& path);
    // The file name of url before the application cache prefix.
    static ZQXString URL2Name(const ZQXString& url);
    // The folder and its sub-folders "00" to "31".
    static int BuildCacheFolder(const ZQXString& folder);
    int ClearCache(const ZQXString& folder, const ZQXString& pattern);
    int ShrinkCache(const ZQXString& folder, int days);
    // Serves a usable cached copy of the item (1), or prepares it for the
    // network (0): sCacheFile and iModified set, a stale copy kept, a short
    // or outdated one deleted.
    int LookUpCache(ZQXGenFileStubItem* item);
    // The end of a download with status 200 and the whole body.
    void StoreDownload(ZQXGenFileStubItem* item, ZQXHttpHubStub* stub, ZQXDataBuf& body);
    // Any other end of a download: the stored copy whatever its age
    // (fetched refreshed on 304), else OnFileError.
    void ServeAfterAnswer(ZQXGenFileStubItem* item, int status);
    // A failed transfer: the stored copy unless it has expired, else OnFileError.
    void ServeAfterFailure(ZQXGenFileStubItem* item);

    // ---- Batches ----
    static int FindBatchMask(ZQXHashTable& table, const ZQXString& url, ZQXString& mask, ZQXString& batchURL);

    // ---- Request pool ----
    // Puts the item back on the free list from whatever list holds it.
    void Recycle(ZQXGenFileStubItem* item);
    // Hands one item to the hub alone; a hub that takes no request fails it.
    void SendAlone(ZQXGenFileStubItem* item);

private:
    enum { kAnyStoredAge, kRefreshFetched, kUnexpiredOnly };

    ZQXGenFileStubItem* TakeItem(const ZQXString& url, unsigned long flags, int version, int hubNumber,
                                 ZQXFileListener* listener);
    void GrowPool(int n);
    void MoveTo(ZQXGenFileStubItem* item, int where);
    ItemList* ListOf(int where);
    // Recycles the item unless a client's callback has already recycled
    // and reused it (its use count moved on).
    void FinishIfSame(ZQXGenFileStubItem* item, uint32_t use);
    // Cancels every request, the hub requests of items and batches first.
    void AbandonRequests();

    // The local path of a URL of a local scheme, confined to the scheme's
    // folder with every link in it followed; empty when there is none, and
    // then why (when given) says why in words for the log.
    ZQXString MapLocal(const ZQXString& url, const char** why = nullptr) const;
    // 1 when url names a page of the installed bundle ("res://", or
    // "dod://" without a desktop prefix) outside the widget folder.
    int IsInstalledPage(const ZQXString& url) const;
    ZQXString MapSavePath(const ZQXString& savePath) const;
    static int IsWidgetName(const ZQXString& name);

    // ---- Lines of one call ----
    // A call (a page's native call, a description read) may name thousands
    // of files, served frames later: only its first name's lines and the
    // first refusal of each kind are told, and one line counts its names
    // and their refusals as its last request ends.
    struct CallLines {
        int open = 0; // requests not yet recycled
        int names = 0;
        int refused = 0;
        std::set<const char*> told; // the kinds of refusal told
        std::string place;          // the page's place, taken at the call
    };
    std::map<unsigned, CallLines> iCallLines;
    ZQXGenFileStubItem* lpServing = nullptr; // the item whose path ReadablePath checks in Update
    // In TakeItem: joins the item to the current call's lines.
    void JoinCall(ZQXGenFileStubItem* item);
    // In Recycle: the call's line once its last request ends.
    void LeaveCall(ZQXGenFileStubItem* item);
    // Whether a refusal of item is told: any but a call's second and later
    // of one kind (a reason, a static text; counted instead).
    bool TellsRefusal(ZQXGenFileStubItem* item, const char* kind);
    // The same for the item Update serves (a refusal in ReadablePath).
    bool TellsServedRefusal(const char* kind) { return !lpServing || TellsRefusal(lpServing, kind); }

    // Update's handling of one waiting item; 1 when it used the frame's budget.
    int ServeWaiting(ZQXGenFileStubItem* item);
    // Moves a cache miss on to this frame's network list; 0 (no budget used).
    int ToNetwork(ZQXGenFileStubItem* item, uint32_t use);
    // path empty: refused, refusal saying why.
    void ServeLocal(ZQXGenFileStubItem* item, const unsigned short* scheme, const ZQXString& path,
                    const char* refusal);
    // 1 when the item was answered; 0 while its package is being unpacked.
    int ServeWidget(ZQXGenFileStubItem* item);
    // 1 once the package's unpacking (started here on first call, on a
    // thread of its own through ZQXUnpackJobs, so a big archive never holds
    // the engine thread) has ended.
    int Unpacked(const ZQXString& name);
    // 1 when the widget folder holds the package name.uwp (no link leading
    // out of it).
    int HasPackage(const ZQXString& name) const;
    void FormBatches();
    void SendBatches();
    void SweepLoading();
    void SweepBatches();

    // The stored copy of a finished download, by mode; else OnFileError.
    void ServeStored(ZQXGenFileStubItem* item, int mode);
    void Deliver(ZQXGenFileStubItem* item, ZQXStream* body);
    // OnFileError; why becomes the item's failure text unless it has one.
    // The failure is logged once with the URL, unless logged says the
    // caller's line already gave it.
    enum { kLogged = 1 };
    void Fail(ZQXGenFileStubItem* item, const char* why, int logged = 0);
    // Writes a copy of the body to a save target; a refused one is logged.
    void WriteSaveCopy(const ZQXString& path, const ZQXMemStream* body);
};
