// What an input item draws besides its text: the caret of its open edit,
// the masks of a password field, and a one-line field slid to its caret.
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

const ZQXString& ZQXUIInput::Masked() {
    if (sMasked.Len() == sLaid.Len() * sMask.Len()) return sMasked;
    sMasked = ZQXString();
    for (int n = sLaid.Len(); n > 0; --n)
        sMasked += sMask;
    return sMasked;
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
    const ZQXString& line = sMask.Len() > 0 ? Masked() : sText;
    const int lineW = StringWidth(lpFont, line);
    int caretX = 0;
    if (caret < 0) {
        iScroll.Reset();
    } else {
        caretX = StringWidth(lpFont, line.Left(caret < line.Len() ? caret : line.Len()));
        iScroll.Follow(caretX, lineW, iSize.w - 1);
    }
    // A mirrored page ends a line that fits at the item's right edge.
    const int x = lpEnv->GetMirror() && lineW < iSize.w ? origin.x + iSize.w - 1 - lineW : origin.x - iScroll.Offset();
    ZQXRect saved;
    canvas->GetClip(saved);
    canvas->SetClipIn(ZQXRect(origin.x, origin.y, iSize.w, iSize.h));
    canvas->SetFont(lpFont);
    DrawPiece(canvas, x, origin.y, line, 0, line.Len(), iColor);
    if (caretShown) PaintCaret(canvas, x + caretX, origin.y);
    canvas->SetClip(saved);
}
