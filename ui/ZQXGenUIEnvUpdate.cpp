/*
 * Runs one frame of the UI environment in a fixed order and keeps the list of pages still loading.
 * A page joins that list at most once, with one reference held for it, and leaves when StepLoad
 * returns true or the whole list is dropped.
 */
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXUIPage.h"

int ZQXGenUIEnv::Update() {
    ++iFrameCount;
    RunTimers();
    iDownloads.Update();
    UpdateAnimations();
    StepLoadingPages();
    CheckAndBuildQDList();
    ReleaseAwaitingItems();
    LoadPendingApp();
    Update3DResLib();
    UpdateFadeImage();
    return 0;
}

int ZQXGenUIEnv::RunTimers() {
    JSContext* cx = GetJSCX();
    if (!cx) return 0;
    return iTimeouts.Update(cx, GetJSGlobalObj());
}

int ZQXGenUIEnv::ReleaseAwaitingItems() {
    DrainReleaseItems();
    return 0;
}

void ZQXGenUIEnv::AddLoadingPage(ZQXUIPage* page) {
    for (int i = 0; i < iLoadingPages.Num(); ++i)
        if (iLoadingPages[i] == page) return;
    ++page->iRefCount;
    iLoadingPages.AddItem(page);
}

void ZQXGenUIEnv::StepLoadingPages() {
    // A step runs the page's scripts, which may load pages (joining the
    // list) or drop them: each page is looked for again after its step.
    ZQXTArray<ZQXUIPage*> pages;
    for (int i = 0; i < iLoadingPages.Num(); ++i) {
        // The snapshot holds its own reference on each page, so a page that another page's script
        // drops stays valid until its turn is over.
        ++iLoadingPages[i]->iRefCount;
        pages.AddItem(iLoadingPages[i]);
    }
    for (int i = 0; i < pages.Num(); ++i) {
        ZQXUIPage* page = pages[i];
        int at = -1;
        for (int j = 0; j < iLoadingPages.Num() && at < 0; ++j)
            if (iLoadingPages[j] == page) at = j;
        if (at >= 0 && page->StepLoad()) {
            // The index found earlier may be stale after the step, so the page is searched for
            // again and the list's reference goes only with its entry.
            for (int j = 0; j < iLoadingPages.Num(); ++j)
                if (iLoadingPages[j] == page) {
                    iLoadingPages.Remove(j, 1);
                    page->Release();
                    break;
                }
        }
        page->Release();
    }
}

void ZQXGenUIEnv::DropLoadingPages() {
    while (iLoadingPages.Num()) {
        ZQXUIPage* page = iLoadingPages[iLoadingPages.Num() - 1];
        // Unlinked before its work is dropped, so the loop shrinks the list on each pass.
        iLoadingPages.Remove(iLoadingPages.Num() - 1, 1);
        page->DropLoadWork();
        page->Release();
    }
}
