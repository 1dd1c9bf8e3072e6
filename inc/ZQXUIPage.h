#pragma once
#include "ZQXUIDiv.h"

// A page: the division a ZML page lives in, root of every application.
// This declares what the rest of the UI toolkit asks of a page; the page
// item itself (loading, scrolling, key navigation, focus frame) is a
// concrete class deriving from this one. Its class identifier's low word is
// 5, and a page clips its children.
class ZQXUIPage : public ZQXUIDiv {
public:
    enum { MODE_UI = 0, MODE_PAGE = 1, MODE_DIALOG = 2, MODE_HOVER = 3 };

    explicit ZQXUIPage(ZQXGenUIEnv* env);

    int IsPage() override { return 1; }

    virtual int GetPageMode() = 0;
    // Told when the page becomes (1) or stops being (0) the top page.
    virtual int OnTopUI(int on) = 0;
    // The style object of that name, from this page or an enclosing one; null when none.
    virtual JSObject* GetCSSObject(const ZQXString& name) = 0;
    // url completed against the page's own URL.
    virtual ZQXString GenURL(const ZQXString& url) = 0;
    // Starts a smooth scroll towards p.
    virtual int SetTgtPos(const ZQXPoint& p) = 0;
    // Remembers the item to focus once this page is on top again.
    virtual int SetOldHotItem(ZQXUIItem* item) = 0;
    // Pen (phase 0 down, 1 move, 2 up) and key (0 down, 1 up, 2 repeat)
    // events given to the top page; non-zero when it took the event.
    virtual int OnPenEvent(int, int, int, int) { return 0; }
    virtual int OnKeyEvent(int, int) { return 0; }
};
