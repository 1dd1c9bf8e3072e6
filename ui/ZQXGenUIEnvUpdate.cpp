#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"

int ZQXGenUIEnv::Update() {
    ++iFrameCount;
    RunTimers();
    iDownloads.Update();
    UpdateAnimations();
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
