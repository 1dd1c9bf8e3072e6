#include "ZQXFont.h"
#include "ZQXFxOps.h"
#include "ZQXTextKit.h"
#include "ZQXUIText.h"

// One inline line from start within [start, end): the longest piece no
// wider than avail, broken like a paragraph line, but possibly empty when
// not even one character fits. Returns the piece's end.
int ZQXUIText::LayoutOneLine(int start, int end, int avail, ZQXUITextSeg* seg) {
    ZQXFont* f = lpFont;
    if (!f) return -1;
    seg->SetSize(seg->iSize.w, ZQXFx::Sum(f->GetLineHeight(), iLSpace));
    seg->iStart = start;
    int stop = end;
    if (Width(start, end) > avail) {
        const int b = ZQXTextKit::BreakalbeString(sLaid, start + 1, end, iPrefixes.breaks);
        if (Width(start, b) > avail) {
            int k = 0;
            while (start + k < b && Width(start, start + k + 1) <= avail)
                ++k;
            stop = start + k;
        } else {
            stop = b;
            for (int e = b;;) {
                const int next = ZQXTextKit::BreakalbeString(sLaid, e + 1, end, iPrefixes.breaks);
                if (next <= e || Width(start, next) >= avail) break;
                e = stop = next;
            }
        }
        const unsigned short* u = *sLaid;
        while (stop < end && ZQXTextKit::IsWhiteSpace(u[stop]))
            ++stop;
    }
    seg->SetSize(Width(start, stop), seg->iSize.h);
    seg->iEnd = stop;
    return stop;
}

int ZQXUIText::Layout(ZQXLayoutBlock* block, int children, int mode) {
    if (iWrap == 2 && lpFather && block && lpFont) return LayoutInline(block);
    return ZQXUIItem::Layout(block, children, mode);
}

// The text flows through the father's block as segments, paragraph by
// paragraph. A character wider than the whole line still gets a line of
// its own, so the layout always moves on.
int ZQXUIText::LayoutInline(ZQXLayoutBlock* block) {
    BeginMeasure();
    const int result = LayoutInlineMeasured(block);
    EndMeasure();
    return result;
}

int ZQXUIText::LayoutInlineMeasured(ZQXLayoutBlock* block) {
    const int M = lpFather->GetMaxClientW();
    const int len = sLaid.Len();
    const unsigned short* u = *sLaid;
    iTextHeight = 0;
    SetPos(block->iCurX, block->iCurY);
    SetSize(M, iSize.h);
    if (dwFlags & FLAG_BREAK_BEFORE) block->EndLine();
    iLines.Free();
    ClearSegments();
    int p = 0;
    while (true) {
        int pe = sLaid.IndexOf(ZQX_T("\n"), p + 1);
        if (pe < 0) pe = len;
        while (p < pe) {
            ZQXUITextSeg* seg = new ZQXUITextSeg();
            seg->SetPos(block->iCurX, block->iCurY);
            seg->iCellHAlign = iCellHAlign;
            seg->iCellVAlign = iCellVAlign;
            int next = LayoutOneLine(p, pe, M - block->iCurX, seg);
            if (next <= p) {
                if (block->iCurX > 0) {
                    if (block->iLineH < seg->iSize.h) block->iLineH = seg->iSize.h;
                    block->EndLine();
                    seg->Release();
                    continue;
                }
                next = p + 1; // nothing fits even a fresh line: one character
                seg->iEnd = next;
                seg->SetSize(Width(p, next), seg->iSize.h);
            }
            block->iLineItems.AddItem(seg);
            block->iCurX += seg->iSize.w;
            if (next >= pe && pe < len) seg->SetSize(seg->iSize.w, ZQXFx::Sum(seg->iSize.h, iPSpace));
            if (block->iLineH < seg->iSize.h) block->iLineH = seg->iSize.h;
            if (next < pe) block->EndLine();
            while (seg->iStart < next && u[seg->iStart] == '\n')
                ++seg->iStart;
            iSegments.AddItem(seg);
            seg->Release();
            p = next;
        }
        if (pe >= len) break;
        block->EndLine();
        p = pe;
    }
    if (dwFlags & FLAG_BREAK_AFTER) block->EndLine();
    SetSize(iSize.w, block->iCurY + block->iLineH);
    return 0;
}
