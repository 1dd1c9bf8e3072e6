/*
 * Runs an on-screen clock that counts milliseconds up or down and draws them from a strip of digit
 * images. On each update, Step says how much time has passed, by timer tick or by the layer's
 * frame time; Update moves iTime by that much and calls the script's onTimeUp when the mark or
 * zero is reached. Paint turns iTime into texture cell numbers through Glyphs and lays the cells
 * side by side. Script properties are read in ApplyFrom, which also sets the tick that the first
 * timer step is measured from.
 */
#include "ZQX3DHudTimeText.h"

#include <GLES/gl.h>

#include "ZQX3DEnv.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DTex.h"
#include "ZQXDate.h"
#include "ZQXGL.h"
#include "ZQXJSBinding.h"
#include "ZQXJSHelper.h"
#include "ZQXScriptPlace.h"
#include "ZQXUI3DLayer.h"

ZQX3DHudTimeText* ZQX3DHudTimeText::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudTimeText(layer);
}

int ZQX3DHudTimeText::JSCallback(int a, int b, int c) {
    zqxHudCall3(this, "onTimeUp", a, b, c);
    return 0;
}

int ZQX3DHudTimeText::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudTexItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxHudReadCells(cx, obj, iNumW, iNumH, dwColor);
    zqxGetInt32Property(cx, obj, ZQXString("count_down"), iCountDown);
    zqxGetInt32Property(cx, obj, ZQXString("hour"), iHour);
    zqxGetInt32Property(cx, obj, ZQXString("msec"), iMSec);
    zqxGetInt32Property(cx, obj, ZQXString("byframe"), iByFrame);
    zqxGetInt32Property(cx, obj, ZQXString("callback"), iCallback);
    NameSilentMistakes(cx);
    static const char* const kConsumed[] = {"count_down", "hour",    "msec",    "byframe", "callback", "color_a",
                                            "color_b",    "color_g", "color_r", "num_w",   "num_h"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    // Counting starts here, so the time spent before the properties were applied is not added by
    // the first Step.
    dwLastTick = ZQXDate::Timer();
    return 0;
}

// A clock that can never show or never move passes no other word.
void ZQX3DHudTimeText::NameSilentMistakes(JSContext* cx) {
    const ZQXString name = ZQXString(ZQX_T("HUD time \"")) + GetId() + ZQX_T("\": ");
    // With both sizes missing, num_w alone is named.
    if (iNumW <= 0 || iNumH <= 0) {
        const char* key = iNumW <= 0 ? "num_w" : "num_h";
        ZQXScriptPlace::KeyScope place(key);
        zqxJSReportLine(cx, ZQXJSLine::kWarning,
                        name + ZQX_T("no ") + ZQXString(key) +
                            ZQX_T(" (a digit's size on the HUD), so it draws nothing"));
    }
    // A frame time of zero or less makes Step return no advance, and Update then leaves iTime
    // alone.
    if (iByFrame && lpLayer && lpLayer->GetTPF() <= 0) {
        ZQXScriptPlace::KeyScope place("byframe");
        zqxJSReportLine(cx, ZQXJSLine::kWarning,
                        name + ZQX_T("byframe on a layer without frame_time, so this clock stands still"));
    }
}

int ZQX3DHudTimeText::Step() {
    if (!iByFrame) {
        const uint32_t now = ZQXDate::Timer();
        const int dt = iPaused ? 0 : int(now - dwLastTick); // the tick wraps
        // The tick moves on during a pause too, otherwise the first step after it would add the
        // whole paused time. The unsigned difference survives the wrap: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        dwLastTick = now;
        return dt;
    }
    if (iPaused) return 0;
    // The layer being drawn; an update outside a paint steps by its own.
    auto* layer = lpEnv ? dynamic_cast<ZQXUI3DLayer*>(lpEnv->lpCurLayer) : nullptr;
    if (!layer) layer = lpLayer;
    // A clock by frame keeps the simulation's time: while the layer stands
    // (pause(), setUPF(-1), a pause menu) so does the clock.
    if (!layer || layer->IsPaused() || layer->GetUPF() < 0) return 0;
    return layer->GetTPF();
}

int ZQX3DHudTimeText::Update() {
    // The item's animation goes on even when the clock itself is stopped.
    UpdateAni();
    const int dt = Step();
    if (dt <= 0) return 0;
    const int old = iTime;
    if (!iCountDown) {
        const int64_t t = int64_t(iTime) + dt;
        iTime = int(t > INT32_MAX ? INT32_MAX : t);
        // Crossing the mark fires once: with a mark of 1000, a step from 990 to 1006 fires, and
        // the next one starts past it. A mark of 0 means none.
        if (iTimeMark && old < iTimeMark && iTimeMark <= iTime) JSCallback(0, 0, 0);
    } else {
        const int64_t t = int64_t(iTime) - dt;
        iTime = t < 1 ? 0 : int(t);
        // The old > 0 test keeps a clock resting at zero from firing again on every update.
        if (iTime == 0 && old > 0) JSCallback(0, 0, 0);
    }
    return 0;
}

int ZQX3DHudTimeText::Glyphs(int* cells) const {
    int rest = iTime < 0 ? 0 : iTime; // a negative time shows as zero
    int n = 0;
    if (iHour) {
        int h = rest / 3600000;
        rest -= h * 3600000;
        // The cap comes after rest was reduced by the true hours, so minutes and seconds stay
        // right.
        if (h > 99) h = 99; // two cells of hours
        cells[n++] = h / 10;
        cells[n++] = h % 10;
        cells[n++] = kColon;
    }
    const int m = rest / 60000, s = (rest - m * 60000) / 1000;
    // Without hours, minutes above 99 would index cells past the digits.
    const int shown = m > 99 ? 99 : m;
    cells[n++] = shown / 10;
    cells[n++] = shown % 10;
    cells[n++] = kColon;
    cells[n++] = s / 10;
    cells[n++] = s % 10;
    if (iMSec) {
        // Hundredths of a second. With hours on, 3725040 ms gives 01:02:05.04, which is 11 cells,
        // the full size of Paint's array.
        const int c = (rest - m * 60000 - s * 1000) / 10;
        cells[n++] = kDot;
        cells[n++] = c / 10;
        cells[n++] = c % 10;
    }
    return n;
}

int ZQX3DHudTimeText::Paint() {
    if (!lpTexture || !lpEnv) return 0;
    const int nw = iNumW, half = nw >> 1;
    // Parts of 2 digits and a separator (half a cell), 16.16 wrapping.
    const int64_t part = 2 * int64_t(nw) + half;
    // With a 20 wide digit and hours shown, 40 + 50 * 2 = 140: six digits and two half-width
    // separators.
    const int width = ZQXFx::Sum(2 * int64_t(nw), part * (1 + (iHour ? 1 : 0) + (iMSec ? 1 : 0)));
    int x = zqxHudOrigin(iAnchorH, width);
    const int y0 = zqxHudOrigin(iAnchorV, iNumH), y1 = ZQXFx::Sum(y0, iNumH);
    ZQXHudStrip strip = zqxHudBeginStrip(lpEnv, lpTexture, dwColor);
    int cells[11];
    const int count = Glyphs(cells);
    for (int i = 0; i < count; ++i) {
        const bool narrow = cells[i] == kDot || cells[i] == kColon;
        // A separator takes the left half of its texture cell, so its image keeps the digits'
        // proportions.
        const int gw = narrow ? half : nw, tw = narrow ? iTexW >> 1 : iTexW;
        zqxHudDrawCell(strip, x, gw, y0, y1, ZQXFx::Sum(int64_t(cells[i]) * iTexW, iTexU), tw, iTexV,
                       ZQXFx::Sum(iTexV, iTexH));
        x = ZQXFx::Sum(x, gw);
    }
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    return 0;
}
