// What a long page's load does over frames: the text its worker decoded,
// the body compiled off the engine thread, the body's items built a share
// a frame. The page shows, and its post-scripts run, once it is whole.
#include <jsapi.h>
#include <time.h>

#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSErrorLog.h"
#include "ZQXJSOffThreadScript.h"
#include "ZQXNesting.h"
#include "ZQXPageTextRead.h"
#include "ZQXRef.h"
#include "ZQXUIItemBuild.h"
#include "ZQXUIPage.h"
#include "ZQXUIPageUtf8.h"

namespace {

// The engine thread's CPU time, ns: read once an item, so the clock, not
// the scheduler's statistics.
int64_t ThreadRunNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

} // namespace

bool ZQXUIPage::StepLoad() {
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // the page's scripts may drop the page
    if ((lpTextRead && !lpTextRead->Done()) || (lpBodyScript && !lpBodyScript->Done())) return false;
    iStepStartNs = ThreadRunNs();
    if (lpTextRead) {
        sPageText = lpTextRead->Text();
        lpTextRead.reset();
        TextRead(sTextURL);
    } else if (bParseDue) {
        bParseDue = false;
        ParseZML();
    } else if (lpBodyScript) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!cx) return true;
        const int serial = iLoadSerial;
        const std::unique_ptr<ZQXJSOffThreadScript> script = std::move(lpBodyScript);
        // Other pages' scripts ran since the pre-scripts: the body sees its own page.
        SetPageGlobal(1);
        JS::RootedObject global(cx, lpEnv->GetJSGlobalObj());
        JS::RootedValue page(cx);
        const bool ok = script->Run(cx, global, &page) == 0;
        BodyEvaluated(serial, ok, page);
    } else if (lpBody) {
        BuildBody();
    }
    iStepStartNs = -1;
    if (Working()) return false;
    if (bDeferredDownload) {
        bDeferredDownload = false;
        CallFileDownload(sDeferredDownload, true);
    }
    return !Working();
}

void ZQXUIPage::DropLoadWork() {
    if (lpTextRead) lpTextRead->Drop();
    lpTextRead.reset();
    if (lpBodyScript) {
        if (JSContext* cx = lpEnv->GetJSCX()) lpBodyScript->Cancel(cx);
        lpBodyScript.reset();
    }
    bParseDue = false;
    if (lpBodyBuild) lpBodyBuild->Stop(); // an item being built may be running script
    lpBodyBuild.reset();
    lpBody.reset();
    bDeferredDownload = false;
}

int ZQXUIPage::BuildBody() {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !lpBody) return 0;
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // an item's script may drop the page
    const int serial = iLoadSerial;
    const std::string bodyName = zqxPageUtf8(ZQXString("Body of ") + sURL);
    // The frame's share counts what its step did before (the body's run).
    const int64_t start = iStepStartNs >= 0 ? iStepStartNs : ThreadRunNs();
    bool spent = false;
    {
        // What the body's items cannot take is placed in the body's text.
        ZQXJSBuildScope building(cx, bodyName.c_str());
        const int wasLocked = lpEnv->LockUITree();
        if (const std::shared_ptr<ZQXUIItemBuild> build = lpBodyBuild) {
            // One read over all the frames: the items built before count,
            // at any depth, as does each item of this frame's share.
            ZQXNesting::Read read;
            ZQXNesting::TakeUpTo("items", iItemsTaken);
            int built = 0;
            spent = !build->Run(
                [&] { return ++built >= kItemsPerFrame || ThreadRunNs() - start >= kBuildNsPerFrame; });
            iItemsTaken = ZQXNesting::Taken();
        }
        // An item's script loaded another page, which dropped this build.
        if (serial != iLoadSerial || !lpBody) {
            if (!wasLocked) lpEnv->UnlockUITree();
            return 0;
        }
        if (spent) {
            if (!wasLocked) lpEnv->UnlockUITree();
            lpEnv->AddLoadingPage(this);
            return 0;
        }
        JS::RootedObject body(cx, *lpBody);
        lpBodyBuild.reset();
        lpBody.reset();
        ApplyURLOf(body);
        if (!wasLocked) lpEnv->UnlockUITree();
        if (!iTreeMode && !iCurTreeMode) lpEnv->BuildQDList();
        Layout(nullptr, 1, 2);
    }
    if (serial != iLoadSerial) return 0;
    RunPostScripts(serial);
    return 0;
}
