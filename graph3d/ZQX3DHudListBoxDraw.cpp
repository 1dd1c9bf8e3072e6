#include <cstdint>

#include "ZQX3DEnv.h"
#include "ZQX3DHudGeom.h"
#include "ZQX3DHudListBox.h"
#include "ZQXGL.h"
#include "ZQXRef.h"

// Drawing of the list box: its background as an icon, then each entry's
// item in its cell, eased towards its state's size and alpha, with the
// effect of "show_fx" on cells cut by the box's edges.

void ZQX3DHudListBox::Origin(int& x0, int& y0) const {
    x0 = zqxHudOrigin(iAnchorH, iW);
    y0 = zqxHudOrigin(iAnchorV, iH);
}

int ZQX3DHudListBox::Paint() {
    ZQX3DHudIconItem::Paint();
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    int x0, y0;
    Origin(x0, y0);
    // An entry's render may run script that changes the list: PaintItem
    // checks every index again.
    ZQX3DHudScroller::EachCheckedLast(iItems.Num(), iHotCheck ? iHotItem : -1,
                                      [&](int i) { PaintItem(x0, y0, i); });
    return 0;
}

void ZQX3DHudListBox::PaintItem(int x0, int y0, int index) {
    if (!Valid(index)) return;
    ZQX3DHudLBoxItem* e = iItems[index];
    const int state = e->iChecked ? kChecked : e->iDisabled ? kDimmed : e->iDown ? kDown : kUp;
    const int size = e->iStateSize[state] ? e->iStateSize[state] : iStateSize[state];
    const int alpha = e->iStateAlpha[state] ? e->iStateAlpha[state] : iStateAlpha[state];
    e->iAlpha += (alpha - e->iAlpha) >> 1;
    e->iSize += (size - e->iSize) >> 1;

    const int cell = Cell();
    if (cell <= 0 || !e->lpItem) return;
    const int64_t s = int64_t(cell) * 65536, extent = int64_t(Extent()) * 65536;
    const int64_t o = int64_t(index) * s + iScroller.iPos;
    if (o >= extent || o + s <= 0) return;

    const int w = iItemW * 65536, h = iItemH * 65536;
    const bool vertical = iArrange == 0;
    ZQXGL::PushMatrix();
    if (vertical)
        ZQXGL::Translatex(x0 + w / 2, int(y0 + h / 2 + o), 0);
    else
        ZQXGL::Translatex(int(x0 + w / 2 + o), y0 + h / 2, 0);
    ZQXGL::Scalex(e->iSize, e->iSize, kOne);
    ZQXGL::Translatex(-w / 2, -h / 2, 0);

    int effectAlpha = kOne;
    const bool leading = o < 0, trailing = o + s > extent;
    if (iShowFx && (leading || trailing)) {
        const int64_t out = leading ? -o : o + s - extent;
        const int f = int(out * 65536 / s); // the part outside, 16.16
        effectAlpha = kOne - f;
        if (iShowFx == 2) {
            // Hinged at the edge that stays inside.
            const int angle = ZQXMath::FxMul(f, 60 * 65536) * (leading ? -1 : 1);
            const int hingeX = vertical ? 0 : (leading ? w : 0);
            const int hingeY = vertical ? (leading ? h : 0) : 0;
            ZQXGL::Translatex(hingeX, hingeY, 0);
            if (vertical)
                ZQXGL::Rotatex(angle, kOne, 0, 0);
            else
                ZQXGL::Rotatex(angle, 0, -kOne, 0);
            ZQXGL::Translatex(-hingeX, -hingeY, 0);
        }
    }
    ZQX3DEnv* env = lpEnv;
    const int saved = env ? env->iHudAlpha : kOne;
    if (env) env->iHudAlpha = ZQXMath::FxMul(ZQXMath::FxMul(saved, e->iAlpha), effectAlpha);
    ZQX3DHudItem* item = e->lpItem;
    {
        ZQXRef<ZQX3DHudItem> hold = zqxProtect(item); // its render's handlers may remove the entry
        item->Render();
    }
    if (env) env->iHudAlpha = saved;
    ZQXGL::PopMatrix();
}
