/*
 * Draws a laid-out text item on a canvas. Paint settles the text colour for this moment, reads the
 * clip, then takes one of three routes by iWrap: line by line, one line that may be cut with dots,
 * or segments with places of their own. Each route ends in DrawPiece, which draws a range of sLaid
 * or of the cut copy. Paint reads iLines and iSegments as they stand, so they must already match
 * sLaid.
 */
#include "ZQXCanvas.h"
#include "ZQXDate.h"
#include "ZQXFxOps.h"
#include "ZQXGenUIEnv.h"
#include "ZQXFont.h"
#include "ZQXUIText.h"

// Shadow, then outline, then the text; every colour drawn opaque.
void ZQXUIText::DrawPiece(ZQXCanvas* canvas, int x, int y, const ZQXString& s, int start, int count,
                          uint32_t color) {
    if (iShadow) {
        canvas->SetDrawColor(iShadowColor | 0xFF000000u);
        canvas->DrawSubstring(x + iShadowX, y + iShadowY, s, start, count);
    }
    // The outline is four copies, each one pixel off along one axis. The text has to be drawn
    // after them, or they would cover it.
    if (iEdge) {
        canvas->SetDrawColor(iEdgeColor | 0xFF000000u);
        canvas->DrawSubstring(x, y - 1, s, start, count);
        canvas->DrawSubstring(x, y + 1, s, start, count);
        canvas->DrawSubstring(x - 1, y, s, start, count);
        canvas->DrawSubstring(x + 1, y, s, start, count);
    }
    canvas->SetDrawColor(color | 0xFF000000u);
    canvas->DrawSubstring(x, y, s, start, count);
}

int ZQXUIText::LineStep() const {
    return ZQXFx::Sum(lpFont ? lpFont->GetLineHeight() : 0, iLSpace);
}

int ZQXUIText::Paint(ZQXCanvas* canvas, ZQXPoint& origin) {
    ZQXFont* f = lpFont;
    if (!f) return 0;
    uint32_t color = iColor;
    // Flashing changes every 512 ms of the engine clock.
    if (iFlash && (ZQXDate::NowTime() & 512)) {
        if (iFlash == 1) return 0;
        // Only the text flashes: DrawPiece takes the shadow and outline colours from their own
        // fields.
        color = iFlashColor;
    }
    ZQXRect clip;
    canvas->GetClip(clip);
    const int H = ZQXFx::Sum(f->GetLineHeight(), iLSpace);
    const int64_t clipBottom = int64_t(clip.y) + clip.height + 2;
    canvas->SetFont(lpFont);
    const int mirror = lpEnv->GetMirror();
    const int len = sLaid.Len();
    if (iWrap == 1) {
        EachLine([&](int s, int e, int dy) {
            // Places wrap as the item's do; the tests against the clip are made in 64 bits.
            const int y = ZQXFx::Sum(origin.y, dy);
            if (y > clipBottom) return false;
            if (int64_t(y) + 2 + H >= clip.y) {
                // A mirrored line ends at the item's right edge: origin 10, item width 200 and
                // line width 60 give x = 150.
                const int x = mirror ? ZQXFx::Sum(origin.x, iSize.w, -int64_t(Width(s, e))) : origin.x;
                DrawPiece(canvas, x, y, sLaid, s, e - s, color);
            }
            return true;
        });
    } else if (iWrap == 0) {
        if (!iLines.Num()) return 0;
        const int entry = iLines[0];
        // When not even "... " fits, the dots alone are drawn. A text that
        // fits is drawn as it stands, without a copy.
        const ZQXString cut = entry < len ? sLaid.Left(entry > 0 ? entry : 0) + ZQXString("...") : ZQXString();
        const ZQXString& drawn = entry < len ? cut : sLaid;
        int x = origin.x;
        if (mirror) {
            ZQXPoint e;
            f->GetStringExtent(drawn, e);
            x = ZQXFx::Sum(origin.x, iSize.w, -int64_t(e.x));
        }
        DrawPiece(canvas, x, origin.y, drawn, 0, drawn.Len(), color);
    } else if (iWrap == 2) {
        for (int i = 0; i < iSegments.Num(); ++i) {
            ZQXUITextSeg* seg = static_cast<ZQXUITextSeg*>(iSegments[i]);
            // Segments are placed in the same space as iPos, so only their offset from it is added
            // to the origin: 130 + 20 - 100 = 50.
            const int x = ZQXFx::Sum(seg->iPos.x, origin.x, -int64_t(iPos.x));
            const int y = ZQXFx::Sum(seg->iPos.y, origin.y, -int64_t(iPos.y));
            // Stopping here relies on segments stored from top to bottom; a higher one after this
            // would not be drawn.
            if (y > clipBottom) break;
            if (int64_t(y) + 2 + seg->iSize.h < clip.y || seg->iEnd <= seg->iStart) continue;
            DrawPiece(canvas, x, y, sLaid, seg->iStart, seg->iEnd - seg->iStart, color);
        }
    }
    return 0;
}
