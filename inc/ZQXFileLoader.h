#pragma once

class ZQXString;
class ZQXDataBuf;
class ZQXFileListener;
class ZQXFileLoaderStub;

// Loads files by URL ("file://", "res://", "dod://", "uwp://", "http://")
// through the download cache. The engine creates it over the HTTP hub, calls
// InitCache at once and CloseCache before deleting it in FreeEngine.
class ZQXFileLoader {
public:
    virtual ~ZQXFileLoader() = default;

    // Local file-system path of a URL of a local scheme (cut at "?", ";", "#").
    virtual ZQXString GetAbsolutePath(const ZQXString& url) = 0;

    // Application cache, used by the System script object.
    virtual int SetAppCache(const ZQXString& folder) = 0;
    virtual int CloseAppCache() = 0;
    virtual int ClearAppCache(const ZQXString& selector) = 0;
    virtual int ShrinkAppCache(int n) = 0;
    virtual int AppendBatchMask(const ZQXString& mask, const ZQXString& value) = 0;
    virtual int RemoveBatchMask(const ZQXString& mask) = 0;

    // Download cache marker: in use (1) and cleanly closed (0).
    virtual int InitCache() = 0;
    virtual int CloseCache() = 0;

    // Per-frame request state machine on the engine thread.
    virtual int Update() = 0;
    // Drops every pending request without callbacks.
    virtual int Cancel() = 0;

    // Download cache housekeeping over its 32 sub-folders; the selector and
    // the number are the loader's to interpret.
    virtual int ClearSystemCache(const ZQXString& selector) = 0;
    virtual int ShrinkSystemCache(int n) = 0;

    // ---- Requests: added by the file loader (ZQXFileListener.h) ----
    // Each call queues one request and returns its handle at once; the
    // listener is answered on a later frame. hubNumber goes to the HTTP hub
    // with a download. flags: 1 no cache, 2 do not store the download,
    // 4 serve a cached copy whatever its age. version is the lowest version
    // a cached copy may have. SaveFile also writes a cached or stored
    // download to savePath (inside the engine's writable folders only);
    // LoadWithPost posts body and never uses the cache.
    // A loader that serves nothing (a stand-in) queues nothing: null and 0.
    virtual ZQXFileLoaderStub* LoadFile(const ZQXString&, unsigned long, int, int, ZQXFileListener*) {
        return nullptr;
    }
    virtual ZQXFileLoaderStub* SaveFile(const ZQXString&, const ZQXString&, unsigned long, int,
                                        ZQXFileListener*) {
        return nullptr;
    }
    virtual ZQXFileLoaderStub* LoadWithPost(const ZQXString&, int, ZQXFileListener*, ZQXDataBuf&) {
        return nullptr;
    }
    // 1 when a whole cache file of url exists (age and version unchecked).
    virtual int IsInCache(const ZQXString&, unsigned long) { return 0; }
    // Cache sizes are not tracked: 0.
    virtual int GetSystemCacheSize() { return 0; }
    virtual int GetAppCacheSize() { return 0; }
    // ---- end of the file loader's block ----

    // Whether "file://" URLs are served: the UI environment turns them off
    // while the running application came over http or https, so a remote
    // page cannot read local files. On by default.
    virtual void SetLocalFilesAllowed(int) {}
};
