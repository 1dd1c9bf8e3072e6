#include <jsapi.h>
#include <js/GCAPI.h>

#include <string>

#include "PlatformSignals.h"
#include "ZQXApp.h"
#include "ZQXAppContext.h"
#include "ZQXAppRights.h"
#include "ZQXGuestPartition.h"
#include "ZQXDebug.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXGenUIEnv.h"
#include "ZQXHttpHub.h"
#include "ZQXHttpHubStub.h"
#include "ZQXJSOffThreadScript.h"
#include "ZQXMemBudget.h"
#include "ZQXPageMem.h"
#include "ZQXPageReach.h"
#include "ZQXPageTextRead.h"
#include "ZQXScriptPlace.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"
#include "ZQXStream.h"
#include "ZQXUIPage.h"

namespace {

// Whether target as the application's root page would have rights that
// the running application's scripts lack (ZQXFileLoader, ZQXHttpHub).
bool WidensRights(ZQXEngine* engine, const ZQXString& target) {
    ZQXFileLoader* loader = engine->GetFileLoader();
    ZQXHttpHub* hub = engine->GetHttpHub();
    return (loader && loader->WidensRights(target)) || (hub && hub->PageWidens(target));
}

// Whether target as the root page would put an application of the
// player's under the rule of a page from a public address: the rule's own
// reading of an address before any lookup (ZQXPageReach::SetPage).
bool TurnsPublic(ZQXEngine* engine, const ZQXString& target) {
    return engine->GetHttpHub() && ZQXAppRights::PublicHost(engine).Len() == 0 && ZQXPageReach::LooksPublic(target);
}

const char kPageFileError[] = "Error when parse post-scripts!";

int IndexOfStub(ZQXTArray<ZQXResStub*>& list, ZQXResStub* stub) {
    for (int i = 0; i < list.Num(); ++i)
        if (list[i] == stub) return i;
    return -1;
}

ZQXString UIPageLoadText(const char* s) {
    return ZQXString(s);
}

// The whole stream decoded from UTF-8 (empty when its bytes' block is
// refused: PageFileRefusal admitted them first).
ZQXString ReadAll(ZQXStream* stream) {
    ZQXString text;
    if (!stream) return text;
    stream->Seek(0, 2);
    const int size = stream->Tell();
    stream->Seek(0, 0);
    if (size <= 0) return text;
    char* bytes = static_cast<char*>(ZQXPageMem::Realloc(nullptr, size));
    if (!bytes) return text;
    const int got = stream->Read(bytes, 1, size);
    text.FromText8(bytes, got > 0 ? got : 0);
    ZQXPageMem::Free(bytes);
    return text;
}

// Why a page file of the stream's size may not be read, before a byte of
// it is: a file whose text cannot stay within kMaxPageText units with the
// held units (every 3 bytes decode to 1 unit at least), or whose bytes and
// text do not fit the memory limit (the refusal counted, so that the page
// that named it is stopped). Empty when it may.
std::string PageFileRefusal(ZQXStream* stream, int64_t held) {
    if (!stream) return std::string();
    const int here = stream->Tell();
    stream->Seek(0, 2);
    const int64_t bytes = stream->Tell();
    stream->Seek(here, 0);
    if (bytes <= 0) return std::string();
    const int64_t units = (bytes + 2) / 3;
    if (held + units > ZQXUIPage::kMaxPageText)
        return "the page would pass " + std::to_string(ZQXUIPage::kMaxPageText) + " characters: its file holds " +
               std::to_string(bytes) + " bytes";
    // The bytes, and the text they decode to at the least.
    const int64_t need = bytes + 2 * units;
    if (need >= ZQXPageMem::kLookedBytes && !ZQXMemBudget::Fits(need)) {
        ZQXMemBudget::Refuse(need);
        return "its file of " + std::to_string(bytes >> 10) + " KiB is not read for want of memory: it does not fit "
               "the memory limit of " + std::to_string(ZQXMemBudget::Limit() >> 20) + " MiB";
    }
    return std::string();
}

} // namespace

int ZQXUIPage::LoadPage(const ZQXString& url, int flags, int version, const void* post, int postLen) {
    ZQX_DPF(5, "LoadPage: %s", url);
    ZQXEngine* engine = lpEnv->GetEngine();
    const bool root = this == lpEnv->GetRootPage();
    const ZQXString target = url.Replace(ZQXString("\\"), ZQXString("/"));
    // Refused before anything changes: the page stays as it is.
    if (root && lpEnv->RefusePage(target, "page load")) return -1;
    // The scripts of the running application live on across its root
    // page's loads (its timers, its handlers): a root page that would have
    // rights they lack (a remote application's page opening a page of the
    // installed bundle, or a page of another host) starts as a new
    // application, so that none of them runs with those rights. So does a
    // page from a public address after the player's: it is an application
    // of its own, which never sees the player's scripts. The first load of
    // a new application's root is that start.
    const bool widens = root && iLoadSerial > 0 && WidensRights(engine, target);
    if (widens || (root && iLoadSerial > 0 && TurnsPublic(engine, target))) {
        ZQX_DPF(1, "LoadPage: %s opens as a new application: %s%s", target,
                widens ? "it has rights the running one lacks" : "a page from a public address is one of its own",
                post && postLen > 0 ? " (its post data is not sent)" : "");
        ZQXApp* app = engine->GetApp();
        return lpEnv->SwitchApp(target, version, app ? app->GetOrientationMode() : 0);
    }
    // A page of the installed game in a public application's page item or
    // frame would run in its scripts, which then read the game's. openURL
    // and postURL meet this at the rights table's door; an item's "url"
    // (applyCSS, applyZML) meets it here.
    if (!root && !ZQXAppRights::MayLoadInstalled(engine, target, "page load")) return -1;
    sURL = target;
    SplitURL();
    // A page item's page shares its game's scripts and rights whatever its
    // address: a game of this machine is told when one from the internet
    // joins it.
    if (!root && ZQXAppRights::PublicHost(engine).Len() == 0 && ZQXPageReach::LooksPublic(sURL)) {
        ZQXUIPage* top = lpEnv->GetRootPage();
        ZQX_DPF(1, "LoadPage: %S, a page of a public address, loads into a page item of %S: it runs with this "
                   "game's rights and scripts%s",
                ZQXHttpUtils::LogSafeURL(sURL).Left(256), top ? ZQXHttpUtils::LogSafeURL(top->GetURL()).Left(256) : ZQXString(),
                ZQXScriptPlace::Suffix("").c_str());
    }
    // The application's own page decides which local files may be read
    // (one that came over the web reads none, and passes that on) and, when
    // it comes from a public address, that pages reach no address of the
    // player's own.
    if (root) {
        ZQXFileLoader* loader = engine->GetFileLoader();
        if (loader) loader->SetApplicationURL(sURL);
        if (ZQXHttpHub* hub = engine->GetHttpHub()) hub->SetPageURL(sURL, loader && loader->IsRemoteApplication());
        const bool isPublic = ZQXAppRights::PublicHost(engine).Len() > 0;
        // A public application's first page: its context is a guest's, in a
        // partition of its own, with none of the player's settings (the
        // player's remote calls, files and fonts are not its own).
        if (engine->GetAppContext() && iLoadSerial == 0 && isPublic) ZQXGuestPartition::Enter(engine);
        // Its cookie jars are its partition's too.
        const ZQXAppContext* guest = ZQXGuestPartition::Guest(engine);
        engine->UsePublicJars(isPublic, guest ? guest->GuestFolder("cookies") : ZQXString());
    }
    if (lpDomain) {
        engine->SaveDomain(lpDomain);
        lpDomain->Release();
        lpDomain = nullptr;
    }
    zqxRefAssign(lpDomain, engine->GetDomain(sHost));

    const ZQXString full = RequestURL(sURL);
    CancelRequests();
    ++iLoadSerial;
    lpEnv->ForgetPageKeys(this);
    iPendingCount = 0;
    iIncludeEnds.Remove(0, iIncludeEnds.Num());
    iIncludeCount = 0;
    // The request as asked for: the completed one carries the session id and cookies.
    ZQX_DPF(5, "LoadPage request: %s", sURL);
    iLoadedFiles.Remove(0, iLoadedFiles.Num());
    iLoadedFiles.AddItem(full);

    ZQXFileLoader* loader = engine->GetFileLoader();
    ZQXFileLoaderStub* stub = nullptr;
    if (loader && post && postLen >= 1) {
        ZQXDataBuf body;
        body.PackData(post, postLen);
        body.Rewind();
        stub = loader->LoadWithPost(full, 800, this, body);
    } else if (loader) {
        stub = loader->LoadFile(full, static_cast<unsigned long>(flags), version, 800, this);
    }
    iPending.lpStub = stub;
    iPending.sURL = sURL;
    iLoadState = LOAD_FILE;
    if (!stub) ZQX_DPF(5, "LoadPage: no file loader took %s", sURL);
    return 0;
}

void ZQXUIPage::CancelRequests() {
    DropLoadWork();
    if (iPending.lpStub) iPending.lpStub->Cancel();
    iPending = FileRequest();
    for (int i = 0; i < iDownloads.Num(); ++i)
        if (iDownloads[i].lpStub) iDownloads[i].lpStub->Cancel();
    iDownloads.Remove(0, iDownloads.Num());
    DropResLibs(1);
}

void ZQXUIPage::DropResLibs(int cancel) {
    ZQXResLib* lib = lpEnv->GetEngine()->GetResLib();
    if (cancel && lib) lib->Cancel(static_cast<ZQXResListener*>(this), 0);
    for (int i = 0; i < iResLibs.Num(); ++i) {
        if (lib) lib->UnlockRes(iResLibs[i]);
        iResLibs[i]->Release();
    }
    iResLibs.Remove(0, iResLibs.Num());
}

int ZQXUIPage::FindDownload(ZQXFileLoaderStub* stub) const {
    for (int i = 0; i < iDownloads.Num(); ++i)
        if (iDownloads[i].lpStub == stub) return i;
    return -1;
}

int ZQXUIPage::OnFileLoad(ZQXFileLoaderStub* stub, ZQXStream* stream) {
    FileRequest req;
    bool pending = false;
    if (stub && stub == iPending.lpStub) {
        req = iPending;
        iPending = FileRequest();
        pending = true;
    } else {
        const int i = FindDownload(stub);
        // Every request of a superseded load was cancelled; nothing else reports here.
        if (i < 0) return 0;
        req = iDownloads[i];
        iDownloads.Remove(i, 1);
    }
    ZQX_DPF(5, "OnFileLoad: %s", req.sURL);
    if (JSContext* cx = lpEnv->GetJSCX()) JS_MaybeGC(cx);
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // page script and "onFileDownload" may drop the page
    const std::string refusal =
        pending && iLoadState == LOAD_FILE      ? PageFileRefusal(stream, 0)
        : pending && iLoadState == LOAD_INCLUDE ? PageFileRefusal(stream, sPageText.Len())
                                                : std::string();
    if (!refusal.empty() && iLoadState == LOAD_FILE) {
        FileRefused(req.sURL, ZQXString(refusal.c_str()));
        return 0;
    }
    if (pending && iLoadState == LOAD_FILE) {
        // A long file is decoded on a worker; the sections' scans start the
        // frame it is done (StepLoad).
        lpTextRead = ZQXPageTextRead::Start(stream);
        if (lpTextRead) {
            sTextURL = req.sURL;
            lpEnv->AddLoadingPage(this);
        } else {
            sPageText = ReadAll(stream);
            TextRead(req.sURL);
        }
    } else if (pending && iLoadState == LOAD_INCLUDE) {
        ZQX_DPF(6, "include: %s", req.sURL);
        ZQXString text;
        if (!refusal.empty())
            ZQX_DPF(5, "include dropped: %s: %s", refusal.c_str(), req.sURL);
        else
            text = ReadAll(stream);
        if (sPageText.Len() + text.Len() > kMaxPageText) {
            ZQX_DPF(5, "include dropped: the page would pass %d characters: %s", kMaxPageText, req.sURL);
            text.Empty();
        }
        for (int i = 0; i < iIncludeEnds.Num(); ++i)
            iIncludeEnds[i] += text.Len();
        iIncludeEnds.AddItem(iScanPos + text.Len());
        iSourceMap.Insert(sPageText, iScanPos, req.sURL, text.Len());
        sPageText = sPageText.Left(iScanPos) + text + sPageText.Mid(iScanPos, 0x40000000);
        ParseInclude();
    } else if (!pending && iLoadState == LOAD_DOWNLOAD) {
        if (--iPendingCount < 1) {
            iScanPos = 0;
            ParseRes();
        }
    }
    // What the file started goes on over frames: the page hears of its
    // file once that is done, as it would have at once.
    if (pending && Working()) {
        sDeferredDownload = req.sURL;
        bDeferredDownload = true;
        return 0;
    }
    CallFileDownload(req.sURL, true);
    return 0;
}

void ZQXUIPage::TextRead(const ZQXString& url) {
    iSourceMap.Reset(url, sPageText.Len());
    iScanPos = 0;
    iLoadState = LOAD_INCLUDE;
    ParseInclude();
}

void ZQXUIPage::FileRefused(const ZQXString& url, const ZQXString& why) {
    if (HasScript("onFileDownload")) {
        CallFileDownload(url, false);
    } else {
        iLoadState = LOAD_FAILED;
        ReportPageError(sURL, UIPageLoadText(kPageFileError), why);
    }
}

int ZQXUIPage::OnFileError(ZQXFileLoaderStub* stub) {
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // "onFileDownload" and the error report may drop the page
    if (stub && stub == iPending.lpStub) {
        const FileRequest req = iPending;
        iPending = FileRequest();
        ZQX_DPF(5, "OnFileError: %s", req.sURL);
        // The log line gives the loader's reason (no such file, refused, an
        // HTTP error) after the page's own words; the page's handler gets
        // the words alone.
        if (iLoadState == LOAD_FILE || iLoadState == LOAD_INCLUDE) FileRefused(req.sURL, stub->Failure());
    } else {
        const int i = FindDownload(stub);
        if (i >= 0) {
            const FileRequest req = iDownloads[i];
            iDownloads.Remove(i, 1);
            ZQX_DPF(5, "OnFileError: %s", req.sURL);
            // A failed download counts as done, or the page would wait for it forever.
            if (iLoadState == LOAD_DOWNLOAD && --iPendingCount < 1) {
                iScanPos = 0;
                ParseRes();
            }
            CallFileDownload(req.sURL, false);
        }
    }
    return 0;
}

int ZQXUIPage::OnResLoad(ZQXResStub* stub, unsigned long param) {
    const int i = stub ? IndexOfStub(iResLibs, stub) : -1;
    if (i < 0) return ZQXUIDiv::OnResLoad(stub, param);
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // "onFileDownload" may drop the page
    const ZQXString name = stub->sName;
    iResLibs.Remove(i, 1);
    if (ZQXResLib* lib = lpEnv->GetEngine()->GetResLib()) lib->UnlockRes(stub);
    stub->Release();
    ZQX_DPF(5, "OnResLoad: %s", name);
    if (iLoadState == LOAD_RESLIB && --iPendingCount < 1) StartDownloadScan();
    CallFileDownload(name, true);
    return 0;
}

int ZQXUIPage::OnResError(ZQXResStub* stub, unsigned long param) {
    const int i = stub ? IndexOfStub(iResLibs, stub) : -1;
    if (i < 0) return ZQXUIDiv::OnResError(stub, param);
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // "onFileDownload" may drop the page
    const ZQXString name = stub->sName;
    iResLibs.Remove(i, 1);
    if (ZQXResLib* lib = lpEnv->GetEngine()->GetResLib()) lib->UnlockRes(stub);
    stub->Release();
    ZQX_DPF(5, "OnResError: %s", name);
    // Counted as done, as a failed download is.
    if (iLoadState == LOAD_RESLIB && --iPendingCount < 1) StartDownloadScan();
    CallFileDownload(name, false);
    return 0;
}

ZQXString ZQXUIPage::SectionURL(int open, int openLen, int close, const char* name, const char* checkWord,
                                int& matched) {
    const int gt = sPageText.IndexOf(ZQX_T(">"), open + openLen);
    matched = 0;
    if (gt < 0 || gt > close) return ZQXString();
    const ZQXString check = sPageText.Substring(open + openLen, gt).Trim();
    matched = check == ZQXString(checkWord) ? 1 : 0;
    const ZQXString code = sPageText.Substring(gt + 1, close).Trim();
    return GetPageCodeString(code, name);
}

void ZQXUIPage::Fail(const char* message) {
    iLoadState = LOAD_FAILED;
    ReportPageError(sURL, UIPageLoadText(message));
}

void ZQXUIPage::ParseInclude() {
    static const ZQXString kOpen("<include check=");
    static const ZQXString kClose("</include>");
    const int serial = iLoadSerial;
    for (;;) {
        const int open = sPageText.IndexOf(kOpen, iScanPos);
        if (open < 0) {
            iScanPos = 0;
            iPendingCount = 0;
            iIncludeEnds.Remove(0, iIncludeEnds.Num());
            iLoadState = LOAD_RESLIB;
            ParseResLib();
            return;
        }
        const int close = sPageText.IndexOf(kClose, open);
        const int gt = sPageText.IndexOf(ZQX_T(">"), open);
        if (close <= open || gt > close) {
            Fail("Error when parse include!");
            return;
        }
        // Included texts that end before this section are done with.
        while (iIncludeEnds.Num() && iIncludeEnds[iIncludeEnds.Num() - 1] <= open)
            iIncludeEnds.Remove(iIncludeEnds.Num() - 1, 1);
        int quotedOne = 0;
        ZQXString url = SectionURL(open, kOpen.Len(), close, "ZML_Include", "\"1\"", quotedOne);
        if (serial != iLoadSerial) return; // the expression started another load
        const int cut = close + kClose.Len() - open;
        iSourceMap.Erase(sPageText, open, close + kClose.Len());
        sPageText = sPageText.Left(open) + sPageText.Mid(close + kClose.Len(), 0x40000000);
        for (int i = 0; i < iIncludeEnds.Num(); ++i)
            iIncludeEnds[i] = iIncludeEnds[i] - cut > open ? iIncludeEnds[i] - cut : open;
        iScanPos = open;
        if (!url.Len()) continue;
        if (iIncludeEnds.Num() >= kMaxIncludeDepth) {
            ZQX_DPF(5, "include nested deeper than %d dropped: %s", kMaxIncludeDepth, url);
            continue;
        }
        if (iIncludeCount >= kMaxIncludes) {
            ZQX_DPF(5, "include beyond %d in one page load dropped: %s", kMaxIncludes, url);
            continue;
        }
        ++iIncludeCount;
        url = GenURL(url);
        if (!ZQXAppRights::MayLoadInstalled(lpEnv->GetEngine(), url, "include")) continue;
        // An include runs in the page's scripts: a game of this machine is
        // told when a script from the internet joins them, as for a page item.
        if (ZQXAppRights::PublicHost(lpEnv->GetEngine()).Len() == 0 && ZQXPageReach::LooksPublic(url))
            ZQX_DPF(
                1,
                "include: %S, a script of a public address, is included by page %S: it runs with this game's "
                "rights and scripts",
                ZQXHttpUtils::LogSafeURL(url).Left(256), ZQXHttpUtils::LogSafeURL(sURL).Left(256));
        iLoadedFiles.AddItem(url);
        ZQXFileLoader* loader = lpEnv->GetEngine()->GetFileLoader();
        ZQXFileLoaderStub* stub = loader ? loader->LoadFile(url, quotedOne ? 0 : 4, 0, 300, this) : nullptr;
        if (!stub) {
            Fail(kPageFileError);
            return;
        }
        iPending.lpStub = stub;
        iPending.sURL = url;
        return;
    }
}

void ZQXUIPage::ParseResLib() {
    static const ZQXString kOpen("<reslib check=");
    static const ZQXString kClose("</reslib>");
    const int serial = iLoadSerial;
    for (;;) {
        const int open = sPageText.IndexOf(kOpen, iScanPos);
        if (open < 0) {
            if (iPendingCount < 1) StartDownloadScan();
            return;
        }
        const int close = sPageText.IndexOf(kClose, open);
        const int gt = sPageText.IndexOf(ZQX_T(">"), open);
        if (close < 0 || close < gt) {
            Fail("Error when parse res-lib!");
            return;
        }
        int quotedZero = 0;
        ZQXString url = SectionURL(open, kOpen.Len(), close, "ZML_ResLib", "\"0\"", quotedZero);
        if (serial != iLoadSerial) return;
        iScanPos = close;
        ZQXResLib* lib = lpEnv->GetEngine()->GetResLib();
        ZQXResStub* stub = lib && url.Len()
                               ? lib->LoadRes(GenURL(url), this, quotedZero ? 4 : 0, 0, 0, 0)
                               : nullptr;
        if (stub) {
            // Held and locked while the page waits: a library decodes only
            // what someone holds.
            lib->LockRes(stub);
            ++stub->iRefCount;
            iResLibs.AddItem(stub);
            ++iPendingCount;
        }
    }
}

void ZQXUIPage::StartDownloadScan() {
    iScanPos = 0;
    iPendingCount = 0;
    iLoadState = LOAD_DOWNLOAD;
    ParseDownload();
}

void ZQXUIPage::ParseDownload() {
    static const ZQXString kOpen("<download check=");
    static const ZQXString kClose("</download>");
    const int serial = iLoadSerial;
    for (;;) {
        const int open = sPageText.IndexOf(kOpen, iScanPos);
        const int close = open < 0 ? -1 : sPageText.IndexOf(kClose, open);
        if (open >= 0 && close < 0) ZQX_DPF(5, "download section without </download> ends the scan: %s", sURL);
        if (close < 0) {
            if (iPendingCount < 1) {
                iScanPos = 0;
                ParseRes();
            }
            return;
        }
        int quotedZero = 0;
        ZQXString url = SectionURL(open, kOpen.Len(), close, "ZML_Download", "\"0\"", quotedZero);
        if (serial != iLoadSerial) return;
        iScanPos = close;
        if (!url.Len()) continue;
        url = GenURL(url);
        ZQXFileLoader* loader = lpEnv->GetEngine()->GetFileLoader();
        ZQXFileLoaderStub* stub = loader ? loader->LoadFile(url, quotedZero ? 4 : 0, 0, 800, this) : nullptr;
        if (!stub) continue;
        FileRequest req;
        req.lpStub = stub;
        req.sURL = url;
        iDownloads.AddItem(req);
        ++iPendingCount;
    }
}

void ZQXUIPage::ParseRes() {
    static const ZQXString kOpen("<res check=");
    static const ZQXString kClose("</res>");
    const int serial = iLoadSerial;
    for (;;) {
        const int open = sPageText.IndexOf(kOpen, iScanPos);
        if (open < 0) {
            iScanPos = 0;
            // A long text's scans cost a frame of their own: its scripts
            // and body start in the next one.
            if (sPageText.Len() >= ZQXJSOffThreadScript::kShortestUnits) {
                bParseDue = true;
                lpEnv->AddLoadingPage(this);
                return;
            }
            ParseZML();
            return;
        }
        const int close = sPageText.IndexOf(kClose, open);
        const int gt = sPageText.IndexOf(ZQX_T(">"), open);
        if (close < 0 || close < gt) {
            Fail("Error when parse res!");
            return;
        }
        int quotedOne = 0;
        ZQXString url = SectionURL(open, kOpen.Len(), close, "ZML_Res", "\"1\"", quotedOne);
        if (serial != iLoadSerial) return;
        iScanPos = close;
        ZQXResLib* lib = lpEnv->GetEngine()->GetResLib();
        if (lib && url.Len()) lib->LoadRes(GenURL(url), this, quotedOne ? 4 : 0, 0, 0, 0);
    }
}

int ZQXUIPage::ReportPageError(const ZQXString& url, const ZQXString& message, const ZQXString& why) {
    // A quit signal ends every script at once: a load it cut short is the
    // run's end, not the page's failure (no line, no handler, no alert).
    if (PlatformSignals::QuitRequested()) return 0;
    // The reason as its own line: a handler may keep it to itself, and the
    // alert says only that something failed. A root page names the call
    // that switched to it.
    const std::string& asker = lpEnv->GetRootPage() == this ? lpEnv->AppAsker() : std::string();
    const std::string by = asker.empty() ? std::string() : " (asked by " + asker + ")";
    const ZQXString reason = why.Len() ? ZQXString(" (") + why + ZQXString(")") : ZQXString();
    ZQX_DPF(5, "Page %S failed to load: %S%S%s", url, message, reason, by.c_str());
    // Every file the page loaded leaves the cache, each name once (the page
    // and an include may be the same URL), and the temp folder is cleared
    // once after them rather than listed again for each file.
    ZQXEngine* engine = lpEnv->GetEngine();
    iLoadedFiles.AddItem(url);
    if (ZQXFileLoader* loader = engine->GetFileLoader()) {
        for (int i = 0; i < iLoadedFiles.Num(); ++i) {
            bool cleared = false;
            for (int j = 0; j < i && !cleared; ++j)
                cleared = iLoadedFiles[j] == iLoadedFiles[i];
            if (!cleared) loader->ClearSystemCache(iLoadedFiles[i]);
        }
    }
    engine->ClearTemp();
    iLoadedFiles.Remove(0, iLoadedFiles.Num());
    JSContext* cx = lpEnv->GetJSCX();
    if (cx) {
        for (ZQXUIItem* p = lpFather; p; p = p->lpFather) {
            JSObject* raw = p->GetJSObject(0);
            if (!raw) continue;
            JS::RootedObject obj(cx, raw);
            JS::RootedValue fn(cx);
            if (!JS_GetProperty(cx, obj, "onPageLoadError", &fn)) {
                zqxJSReportPending(cx);
                continue;
            }
            if (!fn.isObject() || !JS::IsCallable(&fn.toObject())) continue;
            JS::RootedValueArray<3> argv(cx);
            JSObject* self = GetJSObject(1);
            if (self) argv[0].setObject(*self);
            JSString* u = JS_NewUCStringCopyN(cx, reinterpret_cast<const char16_t*>(*url), url.Len());
            JSString* m = JS_NewUCStringCopyN(cx, reinterpret_cast<const char16_t*>(*message), message.Len());
            if (u) argv[1].setString(u);
            if (m) argv[2].setString(m);
            JS::RootedValue rval(cx);
            zqxJSCall(cx, obj, fn, argv, &rval);
            return 0;
        }
    }
    // Only the application's own root page ends the application: a page
    // made by script and not attached yet has no father either.
    if (lpEnv->GetRootPage() == this) {
        if (ZQXApp* app = engine->GetApp()) {
            app->Alert(app->GetString(8));
            app->ExitAfterError();
        }
    }
    return 0;
}
