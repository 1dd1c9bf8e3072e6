/*
 * Measures the text and cuts it into lines. BeginMeasure builds running sums of character widths,
 * Width answers from them, and EndMeasure drops them; GenLines brackets its work with the pair.
 * For wrapped text iLines holds the index where each line ends, and a negative count for a run of
 * newlines: "ab\n\ncd" on a wide item gives 2, -2, 6.
 */
#include "ZQXFont.h"
#include "ZQXFxOps.h"
#include "ZQXTextKit.h"
#include "ZQXUIText.h"

int ZQXUIText::Measure(int from, int to) const {
    ZQXFont* f = lpFont;
    if (!f || to <= from) return 0;
    ZQXPoint e;
    f->GetSubstringExtent(sLaid, from, to - from, e);
    return e.x;
}

int ZQXUIText::Width(int from, int to) const {
    const Prefixes& p = iPrefixes;
    const int len = sLaid.Len();
    // The sums count only for this very text and font; otherwise the font is asked directly. With
    // sums 0, 7, 12, 20, Width(1, 3) is 20 - 7 = 13.
    if (p.widths.size() != size_t(len) + 1 || p.units != *sLaid || p.font != lpFont)
        return Measure(from, to);
    from = from < 0 ? 0 : from > len ? len : from;
    to = to < 0 ? 0 : to > len ? len : to;
    return to <= from ? 0 : p.widths[size_t(to)] - p.widths[size_t(from)];
}

void ZQXUIText::BeginMeasure() {
    Prefixes& p = iPrefixes;
    // Only the outermost call starts a new break scan; nested ones go on with it.
    if (p.depth++ == 0) p.breaks = ZQXTextKit::BreakScan();
    ZQXFont* f = lpFont;
    const int len = sLaid.Len();
    if (!f || (p.widths.size() == size_t(len) + 1 && p.units == *sLaid && p.font == f)) return;
    p.widths.assign(size_t(len) + 1, 0);
    ZQXPoint e;
    for (int i = 0; i < len; ++i) {
        e = ZQXPoint(0, 0);
        f->GetSubstringExtent(sLaid, i, 1, e);
        p.widths[size_t(i) + 1] = p.widths[size_t(i)] + e.x;
    }
    p.units = *sLaid;
    p.font = f;
    // Where neighbours change each other's widths, say 7 + 7 measured as 13, the empty table sends
    // Width back to Measure.
    if (p.widths[size_t(len)] != Measure(0, len)) p.widths.clear(); // widths that do not add up
}

void ZQXUIText::EndMeasure() {
    Prefixes& p = iPrefixes;
    if (--p.depth > 0) return;
    p.depth = 0;
    p.widths.clear();
    // The table knows its text only by address, and a later text could lie at the same one.
    p.units = nullptr;
    p.font = nullptr;
    p.breaks = ZQXTextKit::BreakScan();
}

// The work sits in its own method so that its early returns still reach EndMeasure.
int ZQXUIText::GenLines() {
    BeginMeasure();
    const int result = GenLinesMeasured();
    EndMeasure();
    return result;
}

int ZQXUIText::GenLinesMeasured() {
    const ZQXPoint size0 = iSize;
    iLines.Free();
    ClearSegments();
    ZQXFont* f = lpFont;
    if (!f) return 0;
    const int L = f->GetLineHeight();
    const int len = sLaid.Len();
    const unsigned short* u = *sLaid;
    iTextHeight = L;
    if (iWrap == 0) {
        if (iAutoH) SetSize(iSize.w, L);
        iLineWidth = Width(0, len);
        if (iAutoW) SetSize(iLineWidth, iSize.h);
        int entry = len;
        if (iSize.w < iLineWidth) {
            ZQXPoint dots;
            f->GetStringExtent(ZQXString("... "), dots);
            entry = len - 1;
            // Finds how many characters fit before the dots: with 10 per character, dots of 20 and
            // a width of 65, i = 5 is the first to cross (70), so 4 are kept.
            for (int i = 0; i <= len - 1; ++i)
                if (Width(0, i) + dots.x > iSize.w) {
                    entry = i - 1;
                    break;
                }
        }
        iLines.AddItem(entry);
    } else if (iWrap == 1) {
        if (iAutoW && lpFather) {
            ZQXPoint c;
            lpFather->GetClientSize(c);
            SetSize(c.w, iSize.h);
        }
        iTextHeight = 0;
        int p = 0;
        while (p < len && u[p] == '\n')
            ++p;
        if (p > 0) {
            iLines.AddItem(-p);
            iTextHeight = ZQXFx::Sum(iTextHeight, ZQXFx::Mul(p, iPSpace)); // page-given spacing wraps
        }
        for (int q = sLaid.IndexOf(ZQX_T("\n"), p); q >= 0; q = sLaid.IndexOf(ZQX_T("\n"), p)) {
            BreakParagraph(p, q);
            int m = 0;
            while (q + m < len && u[q + m] == '\n')
                ++m;
            iLines.AddItem(-m);
            iTextHeight = ZQXFx::Sum(iTextHeight, ZQXFx::Mul(m, iPSpace));
            p = q + m;
        }
        if (p < len) BreakParagraph(p, len);
        if (iAutoH) SetSize(iSize.w, iTextHeight > L ? iTextHeight : L);
        if (iAutoW && iLines.Num() <= 1) {
            const int whole = Width(0, len);
            SetSize(whole < iSize.w ? whole : iSize.w, iSize.h);
        }
    } else if (iWrap == 2) {
        return Layout(nullptr, 1, 2);
    } else {
        return 0; // no such mode: no lines
    }
    // While ApplyFrom runs, iApplied is 0 and the father is left alone; later it is laid out once
    // at most, and only if it sizes itself along the changed axis.
    if (lpFather && iApplied) {
        if (iSize.w != size0.w && lpFather->iAutoW)
            lpFather->Layout(nullptr, 1, 1);
        else if (iSize.h != size0.h && lpFather->iAutoH)
            lpFather->Layout(nullptr, 1, 1);
    }
    return 0;
}

// Lines of [from, to) no wider than the item, broken at break opportunities;
// a piece that fits nowhere is cut inside, keeping the character that
// crosses the width, so every line holds at least one character.
int ZQXUIText::BreakParagraph(int from, int to) {
    ZQXFont* f = lpFont;
    if (!f) return -1;
    const int H = ZQXFx::Sum(f->GetLineHeight(), iLSpace); // page-given spacing wraps
    const int W = iSize.w;
    const unsigned short* u = *sLaid;
    while (from < to && Width(from, to) > W) {
        const int b = ZQXTextKit::BreakalbeString(sLaid, from + 1, to, iPrefixes.breaks);
        int end = b;
        // With 10 per character and W = 25, n = 3 is the first past W, so the line takes 3
        // characters.
        if (Width(from, b) > W) {
            for (int n = 0; n < b - from; ++n)
                if (Width(from, from + n) > W) {
                    end = from + n;
                    break;
                }
        } else {
            for (int e = b;;) {
                const int next = ZQXTextKit::BreakalbeString(sLaid, e + 1, to, iPrefixes.breaks);
                // A first piece may fill W exactly, but a further one is taken only while the line
                // stays below W.
                if (next <= e || Width(from, next) >= W) {
                    end = e;
                    break;
                }
                e = next;
            }
        }
        if (end <= from) end = from + 1; // a width below one character
        iTextHeight = ZQXFx::Sum(iTextHeight, H);
        // Blanks go with the line they end, so the next line starts at a visible character; if
        // they use up the paragraph, no line follows.
        while (end < to && ZQXTextKit::IsWhiteSpace(u[end]))
            ++end;
        iLines.AddItem(end);
        from = end;
    }
    if (from < to) {
        iTextHeight = ZQXFx::Sum(iTextHeight, H);
        iLines.AddItem(to);
    }
    return 0;
}
