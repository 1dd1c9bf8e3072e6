// What an input item draws besides its text: the caret of its open edit,
// the masks of a password field, and a one-line field slid to its caret.
#include <algorithm>

#include "ZQXCanvas.h"
#include "ZQXFont.h"
#include "ZQXGenUIEnv.h"
#include "ZQXUIInput.h"

namespace {

int StringWidth(ZQXFont* font, const ZQXString& text) {
    ZQXPoint size(0, 0);
    if (font && text.Len() > 0) font->GetStringExtent(text, size);
    return size.x;
}

} // namespace

// A star's advance is all ink in the usual faces: masks drawn edge to edge
// run into one dotted line. A gap of a sixth of the advance (a pixel at
// least) keeps each apart, as the dialogs' larger stars are.
int ZQXUIInput::MaskPitch() {
    const int advance = StringWidth(lpFont, sMask);
    return advance + std::max(1, (advance + 5) / 6);
}

// The caret stands before unit `caret` of the text, on the line that holds
// it as the text item laid it out; past a cut line's end, after its "...".
void ZQXUIInput::CaretAt(int caret, int& x, int& y) {
    const int len = sLaid.Len();
    caret = caret < 0 ? 0 : caret > len ? len : caret;
    x = 0, y = 0;
    if (iWrap == 1) {
        bool found = false;
        const int next = EachLine([&](int s, int e, int top) {
            if (caret > e) return true;
            found = true;
            x = Width(s, caret < s ? s : caret);
            if (lpEnv->GetMirror()) x += iSize.w - Width(s, e);
            y = top;
            return false;
        });
        if (!found) {
            // After the last line's break: the start of the line that follows.
            y = next;
            if (lpEnv->GetMirror()) x = iSize.w;
        }
    } else if (iWrap == 2) {
        for (int i = 0; i < iSegments.Num(); ++i) {
            const ZQXUITextSeg* seg = static_cast<ZQXUITextSeg*>(iSegments[i]);
            if (caret > seg->iEnd && i + 1 < iSegments.Num()) continue;
            const int at = caret < seg->iStart ? seg->iStart : caret > seg->iEnd ? seg->iEnd : caret;
            x = seg->iPos.x - iPos.x + Width(seg->iStart, at);
            y = seg->iPos.y - iPos.y;
            return;
        }
    } else {
        const int entry = iLines.Num() ? iLines[0] : len;
        const bool cut = entry < len;
        const int drawnW = cut ? StringWidth(lpFont, sLaid.Left(entry > 0 ? entry : 0) + ZQXString("...")) : Width(0, len);
        x = cut && caret > entry ? drawnW : Width(0, caret);
        if (lpEnv->GetMirror()) x += iSize.w - drawnW;
    }
}

void ZQXUIInput::PaintCaret(ZQXCanvas* canvas, int x, int y) {
    canvas->SetDrawColor(iColor | 0xFF000000u);
    canvas->FillRect(x, y, 1, lpFont->GetLineHeight());
}

void ZQXUIInput::PaintOneLine(ZQXCanvas* canvas, const ZQXPoint& origin, int caret, bool caretShown) {
    if (!lpFont) return;
    const bool masked = sMask.Len() > 0;
    const int pitch = masked ? MaskPitch() : 0, masks = sLaid.Len();
    const int lineW = masked ? masks * pitch : StringWidth(lpFont, sText);
    int caretX = 0;
    if (caret < 0) {
        iScroll.Reset();
    } else {
        caretX = masked ? std::min(caret, masks) * pitch
                        : StringWidth(lpFont, sText.Left(caret < sText.Len() ? caret : sText.Len()));
        iScroll.Follow(caretX, lineW, iSize.w - 1);
    }
    // A mirrored page ends a line that fits at the item's right edge.
    const int x = lpEnv->GetMirror() && lineW < iSize.w ? origin.x + iSize.w - 1 - lineW : origin.x - iScroll.Offset();
    ZQXRect saved;
    canvas->GetClip(saved);
    canvas->SetClipIn(ZQXRect(origin.x, origin.y, iSize.w, iSize.h));
    canvas->SetFont(lpFont);
    if (masked) {
        // Only the masks inside the field are drawn, and none cut by its
        // left edge (a sliver of a star reads as a letter).
        const int first = origin.x > x ? (origin.x - x + pitch - 1) / pitch : 0;
        const int end = std::min(masks, (origin.x + iSize.w - x) / pitch + 1);
        for (int i = first; i < end; ++i)
            DrawPiece(canvas, x + i * pitch, origin.y, sMask, 0, 1, iColor);
    } else {
        DrawPiece(canvas, x, origin.y, sText, 0, sText.Len(), iColor);
    }
    if (caretShown) PaintCaret(canvas, x + caretX, origin.y);
    canvas->SetClip(saved);
}
