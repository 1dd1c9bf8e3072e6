// What a long page's load does over frames: the text its worker decoded,
// the body compiled off the engine thread, the body's items built a share
// a frame. The page shows, and its post-scripts run, once it is whole.
#include <jsapi.h>

#include "PlatformThreadTimes.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSErrorLog.h"
#include "ZQXJSOffThreadScript.h"
#include "ZQXNesting.h"
#include "ZQXPageTextRead.h"
#include "ZQXRef.h"
#include "ZQXUIPage.h"
#include "ZQXUIPageUtf8.h"

namespace {

int64_t ThreadRunNs() {
    PlatformThreadTimes times;
    PlatformThreadTimes::Now(times);
    return times.runNs;
}

} // namespace

bool ZQXUIPage::StepLoad() {
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // the page's scripts may drop the page
    if (lpTextRead) {
        if (!lpTextRead->Done()) return false;
        sPageText = lpTextRead->Text();
        lpTextRead.reset();
        TextRead(sTextURL);
    } else if (lpBodyScript) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!lpBodyScript->Done() || !cx) return false;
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
    lpBodyItems.reset();
    lpBody.reset();
    bDeferredDownload = false;
}

int ZQXUIPage::BuildBody() {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !lpBody) return 0;
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // an item's script may drop the page
    const int serial = iLoadSerial;
    const std::string bodyName = zqxPageUtf8(ZQXString("Body of ") + sURL);
    const int64_t start = ThreadRunNs();
    bool spent = false;
    {
        // What the body's items cannot take is placed in the body's text.
        ZQXJSBuildScope building(cx, bodyName.c_str());
        const int wasLocked = lpEnv->LockUITree();
        if (lpBodyItems) {
            // One read over all the frames: the items built before count.
            ZQXNesting::Read read;
            ZQXNesting::TakeUpTo("items", iItemsTaken);
            JS::RootedObject items(cx, *lpBodyItems);
            int built = 0;
            zqxJSEachElementFrom(cx, items, {"items", ZQXNesting::kMostItems}, iNextItem,
                                 [&](uint32_t, JS::HandleValue v) {
                                     if (!BuildItem(cx, v, 0)) return false;
                                     spent = ++built >= kItemsPerFrame || ThreadRunNs() - start >= kBuildNsPerFrame;
                                     return !spent;
                                 });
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
        lpBodyItems.reset();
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
