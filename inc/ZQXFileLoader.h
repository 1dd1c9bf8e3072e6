#pragma once
#include "ZQXString.h"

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

    // Application cache, used by the System script object. Its name
    // prefixes every cached file's name: at most kLongestAppCache characters.
    static constexpr int kLongestAppCache = 64;
    virtual int SetAppCache(const ZQXString& folder) = 0;
    virtual int CloseAppCache() = 0;
    virtual int ClearAppCache(const ZQXString& selector) = 0;
    virtual int ShrinkAppCache(int n) = 0;
    virtual int AppendBatchMask(const ZQXString& mask, const ZQXString& value) = 0;
    // The batch masks and the application cache are the running
    // application's (ZQXAppContext): they end with it.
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
    // What the names of the files an application from a public address
    // keeps (its cache and temp files) begin with: "p" and a digest of its
    // host. Empty for the player's pages, whose files are all theirs.
    virtual ZQXString OwnFilePrefix() const { return ZQXString(); }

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
    // Whether url names a scheme a loader serves ("file://", "res://",
    // "dod://", "http://", "uwp://"): a request for any other ends as an
    // error, so a caller refusing many names refuses those itself.
    static bool ServesScheme(const ZQXString& url) {
        return url.StartWith(ZQX_T("file://")) || url.StartWith(ZQX_T("res://")) ||
               url.StartWith(ZQX_T("dod://")) || url.StartWith(ZQX_T("http://")) ||
               url.StartWith(ZQX_T("uwp://"));
    }
    // 1 when a whole cache file of url exists (age and version unchecked).
    virtual int IsInCache(const ZQXString&, unsigned long) { return 0; }
    // Cache sizes are not tracked: 0.
    virtual int GetSystemCacheSize() { return 0; }
    virtual int GetAppCacheSize() { return 0; }
    // ---- end of the file loader's block ----

    // The URL of the running application (its root page), set by the UI
    // environment as it loads: one that came over http or https reads no
    // local file ("file://" URLs and plain paths); one loaded from a
    // "file://" URL may also read the files of its own folder. Rights
    // follow who asked: a page the running application opens (switchApp,
    // appBack, openURL, a link) keeps remote rights when that one had them,
    // unless it is a page of the installed bundle outside the widget folder.
    virtual void SetApplicationURL(const ZQXString&) {}
    // Why the running application may not open url as its page or as the
    // next application (a "file://" page asked for by an application that
    // came over the web), or null when it may. Asked before anything
    // changes, so a refused switch leaves the application running.
    virtual const char* PageRefusal(const ZQXString&) const { return nullptr; }
    // Whether url, opened as the running application's page, would get
    // local rights the running application has not (a remote application
    // opening a page of the installed bundle).
    virtual bool WidensRights(const ZQXString&) const { return false; }
    // 1 while the running application has remote rights (it came over the
    // web, or such an application opened it).
    virtual int IsRemoteApplication() const { return 0; }

    // The one check of every door through which a page reads or lists local
    // files (includes, pictures, sounds, models and downloads by "file://",
    // WidgetUtil's file calls, file parts of posts). target is a URL of a
    // local scheme or a plain path (read as "file://"). Gives the local path
    // when the running application may read it: inside the application's
    // own folders (bundle, resources and widgets, save, cache, temp, the
    // folder of a "file://" application) or a file the player chose in a
    // dialog; otherwise an empty path, after one log line naming door, target
    // and reason. A loader that serves nothing allows nothing.
    virtual ZQXString ReadablePath(const ZQXString& /*target*/, const char* /*door*/) { return ZQXString(); }
    // A file the player chose or made through a dialog (a photo, a picked
    // file, a recording): the running application may read it wherever it is.
    virtual void AllowChosenFile(const ZQXString&) {}
};
