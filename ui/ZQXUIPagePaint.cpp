/*
 * Adds to the inherited drawing of a page a loading text for the root page and a blinking frame
 * around the focused item. DrawTree and ExitCQD both let ZQXUIDiv draw first, so the frame lies
 * over the items, and then step the scroll. The frame's place is worked out afresh at each draw.
 */
#include "ZQXApp.h"
#include "ZQXCanvas.h"
#include "ZQXDate.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXFont.h"
#include "ZQXUIPage.h"

int ZQXUIPage::DrawTree(ZQXCanvas* canvas, ZQXPoint& origin) {
    ZQXUIDiv::DrawTree(canvas, origin);
    DrawFocusFrame(canvas);
    StepScroll();
    return 0;
}

int ZQXUIPage::ExitCQD(ZQXCanvas* canvas, ZQXPoint& origin) {
    ZQXUIDiv::ExitCQD(canvas, origin);
    DrawFocusFrame(canvas);
    StepScroll();
    return 0;
}

// A root page shows "Loading..." on black until its page has loaded.
int ZQXUIPage::Paint(ZQXCanvas* canvas, ZQXPoint& origin) {
    if (iLoadState == LOAD_DONE || lpFather || lpEnv->GetRootPage() != this) return ZQXUIDiv::Paint(canvas, origin);
    const ZQXPoint sp = lpEnv->iScreenPos, ss = lpEnv->iScreenSize;
    canvas->SetDrawColor(0xff000000);
    canvas->FillRect(sp.x, sp.y, ss.w, ss.h);
    ZQXApp* app = lpEnv->GetEngine()->GetApp();
    const ZQXString text = app ? app->GetString(7) : ZQXString();
    if (!text.Len() || !lpFont) return 0;
    ZQXPoint extent;
    lpFont->GetStringExtent(text, &extent);
    canvas->SetFont(lpFont);
    canvas->SetDrawColor(0xffc0c0c0);
    canvas->DrawString(sp.x + (ss.w - extent.w) / 2, sp.y + (ss.h - extent.h) / 2, text);
    return 0;
}

void ZQXUIPage::DrawFocusFrame(ZQXCanvas* canvas) {
    ZQXUIItem* focus = lpEnv->GetFocusItem();
    if (lpEnv->GetTopPage() != this || !focus || focus->iFocusMode != 0) return;
    // The clock alone picks the image: remainders 0 to 512 take stub 1, 513 to 1023 stub 0, so no
    // blink state is kept.
    ZQXResStub* stub = lpFocusStub[(ZQXDate::NowTime() % 1024) <= 512 ? 1 : 0];
    if (!stub) return;
    // Sub-focus boxes (the segments of an inline text) are laid out in the
    // same coordinates as the focused item itself: they are placed on screen
    // relative to it.
    ZQXPoint itemScreen(0, 0);
    focus->Local2Screen(itemScreen);
    ZQXVector* subs = focus->GetSubFocusItems();
    // Without a list the item itself is framed once; an empty list draws nothing.
    const int n = subs ? subs->Num() : 1;
    for (int i = 0; i < n; ++i) {
        const ZQXUILayoutable* box = subs ? static_cast<ZQXUILayoutable*>((*subs)[i]) : focus;
        int x = itemScreen.x + box->iPos.x - focus->iPos.x - iFocusOuter.left;
        int y = itemScreen.y + box->iPos.y - focus->iPos.y - iFocusOuter.top;
        int w = box->iSize.w + iFocusOuter.left + iFocusOuter.right;
        int h = box->iSize.h + iFocusOuter.top + iFocusOuter.bottom;
        if (w < 16) {
            // Widens about the centre: a width of 10 moves x left by 3 and becomes 16.
            x -= (16 - w) / 2;
            w = 16;
        }
        if (h < 16) {
            y -= (16 - h) / 2;
            h = 16;
        }
        // Must follow the widening, as it reflects the final box: on a screen at 0, 800 wide, x
        // 100 with w 50 becomes 650.
        if (lpEnv->GetMirror()) x = 2 * lpEnv->iScreenPos.x + lpEnv->iScreenSize.w - x - w;
        lpEnv->DrawFrame(canvas, stub, iFocusSize, x, y, w, h);
    }
}
