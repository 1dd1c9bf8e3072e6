/*
 * Draws a 16.16 number as a row of cells cut from a digit texture. The value comes from SetValue
 * or, while a source is bound, is read afresh at each Update; ApplyFrom takes the layout from a
 * script description. Paint gets the glyph indices and a width from Cells, places the row by its
 * anchors and draws the cells from left to right.
 */
#include "ZQX3DHudValueText.h"

#include <GLES/gl.h>

#include "ZQX3DEnv.h"
#include "ZQX3DHudValueKit.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"

namespace {

// Cell positions in the texture, following the digits 0 to 9.
const int kMinus = 10, kPoint = 11;

// Limits a digit count from script to 0 .. kMaxDigits, which the fixed arrays in Cells and Paint
// rely on.
int DigitCount(int v) {
    return v < 0 ? 0 : v > ZQX3DHudValueText::kMaxDigits ? ZQX3DHudValueText::kMaxDigits : v;
}

} // namespace

ZQX3DHudValueText* ZQX3DHudValueText::Create(ZQXUI3DLayer* layer) {
    return new ZQX3DHudValueText(layer);
}

int ZQX3DHudValueText::SetValue(int v) {
    iValue = v;
    return 0;
}

int ZQX3DHudValueText::BindToGameValue(ZQXGameValueSource* source, int index) {
    lpSource = source;
    iValueIndex = index;
    // Reading at once makes the value current before the next Update; binding a null source keeps
    // the last value.
    if (source) iValue = source->GetGameValue(index);
    return 0;
}

int ZQX3DHudValueText::ApplyFrom(JS::HandleObject obj) {
    ZQX3DHudTexItem::ApplyFrom(obj);
    JSContext* cx = JSCX();
    if (!cx || !obj) return 0;
    zqxHudReadCells(cx, obj, iNumW, iNumH, dwColor);
    zqxGetFixedProperty(cx, obj, ZQXString("num_pad"), iNumPad);
    float need = 0;
    if (zqxGetFloatProperty(cx, obj, ZQXString("need_source"), need) == 0) iNeedSource = need != 0;
    zqxGetInt32Property(cx, obj, ZQXString("int_minlen"), iIntMinLen);
    zqxGetInt32Property(cx, obj, ZQXString("frc_maxlen"), iFrcMaxLen);
    iIntMinLen = DigitCount(iIntMinLen);
    iFrcMaxLen = DigitCount(iFrcMaxLen);
    static const char* const kConsumed[] = {"color_a", "color_b", "color_g",    "color_r",    "num_w",
                                            "num_h",   "num_pad", "int_minlen", "frc_minlen", "frc_maxlen"};
    DeleteKeys(cx, obj, kConsumed, int(sizeof kConsumed / sizeof *kConsumed));
    return 0;
}

int ZQX3DHudValueText::Update() {
    UpdateAni();
    if (lpSource) iValue = lpSource->GetGameValue(iValueIndex);
    return 0;
}

int ZQX3DHudValueText::Cells(int* cells, int& width) const {
    int count = 0;
    // The magnitude in 64 bits: the most negative value has no 32-bit one.
    int64_t m = iValue;
    if (m < 0) {
        cells[count++] = kMinus;
        m = -m;
    }
    int digits[kMaxDigits + 1];
    int k = 0;
    // Collects the integer digits from the lowest up. A magnitude below 1.0 yields none, so 0.5
    // shows a leading zero only when iIntMinLen asks for one.
    for (int64_t n = m >> 16; n > 0 && k <= kMaxDigits; n /= 10)
        digits[k++] = int(n % 10);
    while (k < iIntMinLen)
        digits[k++] = 0;
    for (int i = k - 1; i >= 0; --i)
        cells[count++] = digits[i];
    const int advance = ZQXFx::Diff(iNumW, iNumPad);
    width = ZQXFx::Mul(k, advance);
    if (iFrcMaxLen > 0) {
        cells[count++] = kPoint;
        int64_t f = m & 0xFFFF;
        for (int i = 0; i < iFrcMaxLen; ++i) {
            // Multiplying by 10 lifts the next decimal digit above bit 16. For 0.25, f is 16384:
            // 163840 >> 16 gives 2, and the remainder 32768 then gives 5. Digits past iFrcMaxLen
            // are cut off, not rounded.
            const int64_t d = (f * 10) >> 16;
            cells[count++] = int(d);
            f = f * 10 - d * 65536;
        }
        width = ZQXFx::Sum(width, iNumW >> 1, int64_t(iFrcMaxLen) * advance);
    }
    return count;
}

int ZQX3DHudValueText::Paint() {
    if (!lpTexture || !lpEnv || (iNeedSource && !lpSource)) return 0;
    // Room for the minus, up to kMaxDigits + 1 integer digits, the point and kMaxDigits fraction
    // digits.
    int cells[1 + kMaxDigits + 1 + 1 + kMaxDigits];
    int width = 0;
    const int count = Cells(cells, width);
    int x = zqxHudOrigin(iAnchorH, width);
    const int y0 = zqxHudOrigin(iAnchorV, iNumH), y1 = ZQXFx::Sum(y0, iNumH);
    ZQXHudStrip strip = zqxHudBeginStrip(lpEnv, lpTexture, dwColor);
    for (int i = 0; i < count; ++i) {
        const int c = cells[i];
        // The point is half a cell wide on screen and in the texture, but its column still starts
        // 11 full cells from iTexU.
        const int cw = c == kPoint ? iNumW >> 1 : iNumW, tcw = c == kPoint ? iTexW >> 1 : iTexW;
        zqxHudDrawCell(strip, x, cw, y0, y1, ZQXFx::Sum(iTexU, int64_t(iTexW) * c), tcw, iTexV, ZQXFx::Sum(iTexV, iTexH));
        // The pad is taken off the step, so a positive one draws cells closer together: width 20
        // with pad 4 steps 16.
        x = ZQXFx::Sum(x, cw, -int64_t(iNumPad));
    }
    // Puts the current colour back, so the strip's colour does not tint what is drawn next.
    ZQXGL::Color4x(kOne, kOne, kOne, kOne);
    return 0;
}
