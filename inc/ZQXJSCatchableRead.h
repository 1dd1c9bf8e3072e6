#pragma once
#include <jsapi.h>

// A native that builds from a page's description (setInnerItems) raises the
// first error the description's getters throw, so that the page's catch
// sees it, rather than only logging it. While one of these lives on the
// stack, a reader whose read of a page value failed (zqxJSReadFailed) keeps
// the first such error here and goes on as with an unreadable key; Raise
// then puts it back for the native to raise. The innermost one open takes
// the error.
class ZQXJSCatchableRead {
public:
    explicit ZQXJSCatchableRead(JSContext* cx);
    ~ZQXJSCatchableRead();
    ZQXJSCatchableRead(const ZQXJSCatchableRead&) = delete;
    ZQXJSCatchableRead& operator=(const ZQXJSCatchableRead&) = delete;

    // True when no getter threw; otherwise false with the first error
    // pending again: the native returns false, which raises it.
    bool Raise();

private:
    friend void zqxJSReadFailed(JSContext* cx);
    JSContext* cx;
    JS::PersistentRootedValue iError;
    bool bThrown = false;
    ZQXJSCatchableRead* lpOuter;
};

// A reader's read of a page value failed. With an error pending and a
// catchable read open, the first error is kept there (the later ones are
// logged); otherwise it is reported as zqxJSReportPending reports it. A
// failure with nothing pending (the run was stopped) is left as it is.
void zqxJSReadFailed(JSContext* cx);
