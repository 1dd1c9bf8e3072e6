#include "ZQXIMHook.h"

#include "ZQXIMObserver.h"
#include "ZQXMutex.h"

ZQXIMHook::ZQXIMHook() : lpLock(ZQXMutex::Create()) {}

ZQXIMHook::~ZQXIMHook() {
    if (lpLock) lpLock->Close();
}

int ZQXIMHook::StartIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, const ZQXString& text,
                       int rows, unsigned long a, unsigned long b) {
    iStarts.push_back({observer, pos, size, text, rows, a, b});
    lpObserver = observer;
    return -1;
}

int ZQXIMHook::StopIM(ZQXIMObserver* observer) {
    ++iStops;
    if (observer == lpObserver) lpObserver = nullptr;
    return -1;
}

int ZQXIMHook::SetTextIM(ZQXIMObserver*, const ZQXString& text) {
    iSetTexts.push_back(text);
    return -1;
}

int ZQXIMHook::SetPosSizeIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, int rows) {
    iPosSizes.push_back({observer, pos, size, ZQXString(), rows, 0, 0});
    return -1;
}

void ZQXIMHook::PostChange(const ZQXString& text) {
    lpLock->Enter();
    iPosted.push_back(text);
    lpLock->Leave();
}

int ZQXIMHook::Deliver() {
    lpLock->Enter();
    std::vector<ZQXString> texts;
    texts.swap(iPosted);
    lpLock->Leave();
    int n = 0;
    // Each change may close the edit (a script's "stopInput"): the open
    // client is looked up again for every text.
    for (const ZQXString& text : texts)
        if (ZQXIMObserver* observer = lpObserver) {
            observer->InputChange(text);
            ++n;
        }
    return n;
}
