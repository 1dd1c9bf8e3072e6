#pragma once

class ZQXString;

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
};
