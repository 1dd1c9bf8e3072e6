#pragma once
#include <jsapi.h>

#include <memory>

#include "ZQXArrays.h"
#include "ZQXFileListener.h"
#include "ZQXUIDiv.h"
#include "ZQXUIPageSourceMap.h"

class ZQXDomain;
class ZQXFont;
class ZQXFileLoaderStub;
class ZQXJSOffThreadScript;
class ZQXPageTextRead;
class ZQXUIItemBuild;

// A page: the division a ZML page lives in, root of every application and
// the item of type "page". It loads a ZML page by URL (includes, resource
// libraries, downloads and resources, then pre-scripts, body and
// post-scripts), resolves URLs against its own, scrolls (clamped, smoothly,
// by drag), moves the focus with the arrow keys, draws the focus frame and,
// as the root page, "Loading..." until its page has loaded. Its class
// identifier's low word is 5, and a page clips its children.
class ZQXUIPage : public ZQXUIDiv, public ZQXFileListener {
public:
    enum { MODE_UI = 0, MODE_PAGE = 1, MODE_DIALOG = 2, MODE_HOVER = 3 };
    enum {
        LOAD_NONE = 0,
        LOAD_FILE = 1,
        LOAD_INCLUDE = 2,
        LOAD_RESLIB = 3,
        LOAD_FAILED = 4,
        LOAD_DONE = 5,
        LOAD_DOWNLOAD = 6,
        LOAD_BODY = 7 // a long page's text decoded, its body compiled or its items built, over frames
    };
    // The most items of a page's body built in one frame, and the most CPU
    // time of the engine thread, in ns, one frame spends building them: a
    // longer body is built over the next frames, and shows once whole.
    static constexpr int kItemsPerFrame = 4096;
    static constexpr int64_t kBuildNsPerFrame = 100000000;
    // Includes nested deeper than this are dropped (logged): a page that
    // includes itself would otherwise be fetched without end.
    static constexpr int kMaxIncludeDepth = 16;
    // One page load fetches at most this many includes in all, and its text
    // with every include in place grows to at most kMaxPageText units;
    // includes past either are dropped (logged), so includes side by side
    // cannot multiply without end.
    static constexpr int kMaxIncludes = 256;
    static constexpr int kMaxPageText = 16 << 20;

    // One outstanding file request of the current load, with the URL it
    // was asked for by (never the completed one, which carries the session).
    struct FileRequest {
        ZQXFileLoaderStub* lpStub = nullptr;
        ZQXString sURL;
    };

    // ---- Loading ----
    ZQXString sURL;      // as requested, backslashes made "/"
    ZQXString sHost;     // "scheme://host"
    ZQXString sPath;     // up to and including the last "/"
    ZQXString sPathName; // path after the host, before ";", "?" and "#"
    ZQXString sSearch;   // "?..." or empty
    ZQXString sHash;     // "#..." or empty
    ZQXDomain* lpDomain = nullptr; // one reference
    FileRequest iPending;           // the page file or the include waited for
    ZQXTCArray<FileRequest> iDownloads; // downloads of the current load
    ZQXTArray<ZQXResStub*> iResLibs;    // resource libraries waited for (one reference each)
    ZQXString sPageText;
    int32_t iScanPos = 0;
    int32_t iLoadState = LOAD_NONE;
    int32_t iPendingCount = 0;
    ZQXStrings iLoadedFiles; // completed page URL, then every include requested
    // Where each included text still being scanned ends, innermost last.
    ZQXTCArray<int32_t> iIncludeEnds;
    ZQXUIPageSourceMap iSourceMap; // which file each stretch of sPageText came from
    int32_t iIncludeCount = 0; // includes fetched in this load
    int32_t iLoaded = 0;
    // Counts LoadPage calls: a script run while loading may start another load.
    int32_t iLoadSerial = 0;
    // What a long page's load does in the frames after its file came, one
    // at a time, while the environment steps the page (StepLoad): the
    // file's decoding, the body's compile, the building of the body's
    // items. Dropped at once when the page loads another or the
    // application ends.
    std::shared_ptr<ZQXPageTextRead> lpTextRead;
    ZQXString sTextURL; // the file being decoded
    std::unique_ptr<ZQXJSOffThreadScript> lpBodyScript;
    std::unique_ptr<JS::PersistentRootedObject> lpBody; // the body's description while its items are built
    // The body's items, and theirs, as far as they are built (shared: an
    // item's script may drop it while it builds).
    std::shared_ptr<ZQXUIItemBuild> lpBodyBuild;
    int32_t iItemsTaken = 0;   // items the body built so far, nested ones included
    int32_t iBodyEnd = 0;      // where "</body>" stands in sPageText
    bool bParseDue = false;    // a long text's sections are scanned: its scripts and body start next frame
    int64_t iStepStartNs = -1; // the engine thread's CPU time when this frame's share of the load began
    // The page file's "onFileDownload", told once what it started is done.
    ZQXString sDeferredDownload;
    bool bDeferredDownload = false;
    // The UI environment's number for this page once it has been the top
    // page (0 before): a held key's press names the page it was made on.
    unsigned iTopSerial = 0;

    // ---- The page item ----
    int32_t iPageMode = MODE_UI;
    ZQXString sFocusURL[2];
    ZQXResStub* lpFocusStub[2] = {nullptr, nullptr}; // referenced and locked
    ZQXRect iFocusSize;
    ZQXRect iFocusOuter;
    ZQXPoint iLastFocus;
    int32_t iScrolling = 0;
    ZQXPoint iTgtPos;
    int32_t iDragging = 0;
    ZQXPoint iDragDown;
    ZQXPoint iDragLast;
    ZQXPoint iDragStartPos;
    ZQXUIItem* lpOldHotItem = nullptr; // one reference
    ZQXFont* lpFont = nullptr;         // the environment's default font, not referenced

    // A new page with one reference.
    static ZQXUIPage* Create(ZQXGenUIEnv* env);
    explicit ZQXUIPage(ZQXGenUIEnv* env);
    ~ZQXUIPage() override;

    void Free() override;
    void Releasei() override { delete this; }
    using ZQXUIDiv::SetPos;
    int SetPos(const ZQXPoint& p) override;
    using ZQXUIDiv::Reset;
    int Reset() override;
    JSObject* GetJSObject(int create) override;
    int DrawTree(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
    int ExitCQD(ZQXCanvas* canvas, ZQXPoint& origin) override;
    // A page item loads the page its description's "url" names.
    void ItemsBuilt(JS::HandleObject obj) override { ApplyURLOf(obj); }
    int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) override;
    int IsPage() override { return 1; }
    int SetInnerItems(JS::HandleObject arr, int noLayout) override;
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;

    // Starts a smooth scroll towards p (modes 1 and 3).
    virtual int SetTgtPos(const ZQXPoint& p);
    virtual int SetFocusFrame(int which, const ZQXString& url, const ZQXRect& size, unsigned long flags,
                              int param);
    virtual int GetPageMode() { return iPageMode; }
    virtual ZQXString GetURL() { return sURL; }
    // Stores the mode and has the environment find its top page again.
    virtual int SetPageMode(int mode);
    virtual ZQXDomain* GetDomain() { return lpDomain; }
    // url resolved against the page's own URL.
    virtual ZQXString GenURL(const ZQXString& url);
    // url with the domain's session id and cookies, as asked for.
    virtual ZQXString CompleteURL(const ZQXString& url, int withSession, int withCookies);
    // Starts loading a page (URL, load flags, version, post bytes, post length).
    virtual int LoadPage(const ZQXString& url, int flags, int version, const void* post, int postLen);
    virtual int PageBack() { return 0; }
    int OnFileLoad(ZQXFileLoaderStub* stub, ZQXStream* stream) override;
    int OnFileError(ZQXFileLoaderStub* stub) override;
    // The page file (or an include) at url is not loaded, for why: the
    // page's "onFileDownload" hears of it, or else the load fails with the
    // page error line.
    void FileRefused(const ZQXString& url, const ZQXString& why);
    // (phase 0 down, 1 up, 2 repeat; key) 1 when the key was used.
    virtual int OnKeyEvent(int phase, int key);
    // (phase 0 down, 1 move, 2 up; x, y; unused) always 0.
    virtual int OnPenEvent(int phase, int x, int y, int extra);
    // The style object of that name, from this page or an enclosing one; null when none.
    virtual JSObject* GetCSSObject(const ZQXString& name);
    virtual int ScrollToItem(ZQXUIItem* item);
    virtual int ScrollToPos(const ZQXPoint& p);
    virtual int ShowItem(ZQXUIItem* item);
    // Told when the page becomes (1) or stops being (0) the top page.
    virtual int OnTopUI(int on);
    // Remembers (references) the item to focus once this page is on top again.
    virtual int SetOldHotItem(ZQXUIItem* item);

    // Evaluates code with "__Page" set; its value as text ("" for void, null or failure).
    ZQXString GetPageCodeString(const ZQXString& code, const char* name);
    // Runs the page text's scripts and body: 0, or -1 after a reported error.
    int ParseZML();
    // Drops the cached copies of the load's files and tells the nearest
    // "onPageLoadError" (the root page alone alerts and exits without one).
    // why: the loader's reason, for the log line only.
    int ReportPageError(const ZQXString& url, const ZQXString& message, const ZQXString& why = ZQXString());
    int GetLoadState() const { return iLoadState; }
    // Between the request of its contents and their last script.
    bool Loading() const {
        return iLoadState == LOAD_FILE || iLoadState == LOAD_INCLUDE || iLoadState == LOAD_RESLIB ||
               iLoadState == LOAD_DOWNLOAD || iLoadState == LOAD_BODY;
    }
    // The environment's step, once a frame while the page has work of its
    // load to do over frames: true once it has none left.
    bool StepLoad();
    // Drops what the load does over frames, unfinished (engine thread,
    // before the runtime goes).
    void DropLoadWork();

protected:
    // Section scans of the loading states.
    void ParseInclude();
    void ParseResLib();
    void ParseDownload();
    void ParseRes();
    // Reads the section opened at `open` (closing text at `close`):
    // check value, then the URL expression evaluated and resolved.
    ZQXString SectionURL(int open, int openLen, int close, const char* name, const char* checkWord, int& flags);
    void StartDownloadScan();
    // The page file's text is in sPageText: the sections' scans start.
    void TextRead(const ZQXString& url);
    // The body evaluated to page (serial: the load's); its items are built,
    // in this frame or over the next ones (BuildBody).
    int BodyEvaluated(int serial, bool ok, JS::HandleValue page);
    // Builds the next of the body's items, this frame's share; once all
    // are built, lays the page out and runs its post-scripts.
    int BuildBody();
    void RunPostScripts(int serial);
    // The page description's "head.css" joins the page's style sheet.
    void ApplyStyles(JS::HandleObject page);
    // Loads the page a description's "url" names, if any.
    void ApplyURLOf(JS::HandleObject obj);
    bool Working() const { return lpTextRead || bParseDue || lpBodyScript || lpBody; }
    // Ends the load with a reported error.
    void Fail(const char* message);
    // The URL to request for url: session id and cookies added.
    ZQXString RequestURL(const ZQXString& url);
    void CancelRequests();
    void DropResLibs(int cancel);
    int FindDownload(ZQXFileLoaderStub* stub) const;
    void CallFileDownload(const ZQXString& url, bool loaded);
    int HasScript(const char* name);
    // line: where text begins in the page file (1 = its top).
    int RunScript(const ZQXString& text, const ZQXString& name, int line);
    // Runs the script block text[from, to) named name, its lines counted
    // from the top of the page, after noting where its lines came from.
    int RunBlock(const ZQXString& text, int from, int to, const ZQXString& name);
    void NoteOrigins(const ZQXString& text, int from, int to, const ZQXString& name);
    void SetPageGlobal(int set);
    void ClearPageCode();
    void SplitURL();
    // Clamps p to the scroll range of the page's view.
    void ClampPos(ZQXPoint& p);
    void ViewSize(ZQXPoint& out);
    void StepScroll();
    void DrawFocusFrame(ZQXCanvas* canvas);
    void DropFocusImage(int which);
};
