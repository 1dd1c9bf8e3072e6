#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <jsapi.h>

#include "ZQXArrays.h"
#include "ZQXFileListener.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"
#include "ZQXString.h"
#include "ZQXUIEnv.h"

class ZQXDownloadItem;
class ZQXGenUIEnv;

// The download batches of one UI environment: one ZQXDownloadItem per
// script "download" call, in start order.
class ZQXGenDownloadSystem : public ZQXDownloadSystem {
public:
    ZQXGenUIEnv* lpEnv = nullptr;
    ZQXTArray<ZQXDownloadItem*> iItems;

    ZQXGenDownloadSystem() = default;
    ~ZQXGenDownloadSystem() { Clear(); }
    ZQXGenDownloadSystem(const ZQXGenDownloadSystem&) = delete;
    ZQXGenDownloadSystem& operator=(const ZQXGenDownloadSystem&) = delete;

    void Init(ZQXGenUIEnv* env) { lpEnv = env; }
    // Starts a batch; callback is a script value (its raw bits) called on
    // thisObj with (code, url) per file. The item, or null when it ended
    // during the call (every file found in the cache or refused).
    ZQXDownloadItem* NewDownload(ZQXStrings& urls, ZQXStrings& paths, long callback, JSObject* thisObj) override;
    // Ends every batch without callbacks, cancelling its requests.
    void Clear();
    // A frame's step of every batch still handing its names over.
    void Update();
    // Takes item off the list (it ends by itself).
    void Remove(ZQXDownloadItem* item);
};

// One batch of files fetched through the engine's file loader into its
// download cache, or, for the user service's own files, saved at a path
// inside the application's folders. Each file is reported once to the
// script callback, with code 0 (here) or 1 (failed or refused); the item
// ends after the last report, on "cancel", or when its system is cleared.
//
// The item holds its own reference until it ends; a report or Start holds
// one more while script runs, so a callback may cancel its own batch and the
// item is deleted once the report that called the callback returns.
class ZQXDownloadItem final : public ZQXObject, public ZQXFileListener {
public:
    ZQXGenDownloadSystem* lpSystem = nullptr; // null once the system let go
    ZQXGenUIEnv* lpEnv = nullptr;
    ZQXJSRoot iJSObject; // "DownloadItem"; its "__CBK" and "__CBKThis" keep the callback
    ZQXFileLoaderStub** lpStubs = nullptr; // per file; null once reported
    ZQXStrings iURLs;
    int32_t iCount = 0;
    int32_t iDone = 0;
    int32_t iEnded = 0;     // ended: its own reference is given back

    ZQXDownloadItem(ZQXGenDownloadSystem* system, ZQXGenUIEnv* env) : lpSystem(system), lpEnv(env) {}
    ZQXDownloadItem(const ZQXDownloadItem&) = delete;
    ZQXDownloadItem& operator=(const ZQXDownloadItem&) = delete;

    // Names looked at (a cache look each) or handed to the loader in one
    // step: the call takes the first step, the frames the rest
    // (ZQXGenDownloadSystem::Update), so that a list of thousands holds
    // neither the call nor a frame.
    static constexpr int kNamesPerStep = 1024;

    // Starts the batch and takes its first step. 1 when the item ended (and
    // is gone) by the end of the call, else 0.
    int Start(ZQXStrings& urls, ZQXStrings& paths, long callback, JSObject* thisObj);
    // Looks at the next names, answering those answered at once; once all
    // are looked at, hands the next of the rest to the loader.
    void Step();
    bool Stepping() const { return !iEnded && (iNext < iCount || iLoadAt < iToLoad.size()); }
    int OnFileLoad(ZQXFileLoaderStub* stub, ZQXStream* stream) override;
    int OnFileError(ZQXFileLoaderStub* stub) override;
    // Cancels every outstanding request and ends the item.
    void Cancel();
    // Detaches the script object, leaves the system and gives back the
    // item's own reference. Requests are not cancelled.
    void End();
    void Free() override {}
    void Releasei() override { delete this; }
    // "0%" without files, else done × 100 / count and "%".
    ZQXString GetRate() const;
    JSObject* GetJSObject() const { return iJSObject.Get(); }

    // Defines "DownloadItem" ("cancel", "getRate"); its prototype.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static const JSClass kClass;

    // The user service's files may be saved at a path: the engine property
    // holding its base URL ("http://host[:port]/path/").
    static const char* const kUserServiceProperty;

    // The path a download target names: "res://" below the resource folder,
    // an absolute path as it is, anything else (no scheme) below the save
    // folder; empty for other schemes and for ".." steps. A guest's: a file
    // of its own partition (ZQXGuestPartition::Resolve).
    static ZQXString MapTarget(ZQXEngine* engine, const ZQXString& path);

private:
    ~ZQXDownloadItem() = default;
    int Report(ZQXFileLoaderStub* stub, int code);
    void Answer(int code, const ZQXString& url); // a name answered at once
    int Notify(int code, const ZQXString& url);
    int IsUserService(const ZQXString& url) const;
    // The save target of a script path inside the folders scripts write
    // (save, cache, temp: never the resource folder), or "" when the path
    // is refused.
    ZQXString SaveTarget(const ZQXString& path) const;

    ZQXStrings iPaths; // the targets, one a name, or none
    bool bUsePaths = false;
    int iNext = 0;            // the next name to look at
    std::vector<int> iToLoad; // the names for the loader, in order
    ZQXStrings iTargets;      // their save targets ("" to load)
    size_t iLoadAt = 0;       // the next of them to hand over
    int iRefused = 0;         // names of no scheme the loader serves
    ZQXString sFirstRefused;
    unsigned iCall = 0; // the call's read (ZQXNesting::ReadNumber)
    std::string sPlace; // the call's place (ZQXScriptPlace::Where)
};
