#include "ZQX3DHudTextItem.h"
#include "ZQXTextKit.h"

// HUD text layout: each segment is measured glyph by glyph into pieces,
// broken at line feeds and, with wrapping on, at the box width; the pieces
// are then gathered into visual lines. Every character's width is counted
// once, in the piece that draws it, so alignment sees the drawn widths.

void ZQX3DHudTextItem::ClearLayout() {
    iLines.Free();
    iLineGps.Free();
}

int ZQX3DHudTextItem::NewPiece(int seg, int start, int n) {
    const int p = iLines.Add(1);
    ZQX3DTextLine& piece = iLines[p];
    piece.iSeg = seg;
    piece.iStart = start;
    piece.iCount = n - start;
    return p;
}

void ZQX3DHudTextItem::AddGlyph(ZQX3DTextLine& piece) {
    piece.iW += iFont.iWidth;
    if (iFont.iHeight > piece.iH) piece.iH = iFont.iHeight;
    iMeasureX += int64_t(iFont.iWidth) << 16;
}

void ZQX3DHudTextItem::GenLines() {
    iMeasureX = 0;
    iCharNum = 0;
    ClearLayout();
    for (int i = 0; i < iSegs.Num(); ++i) {
        iFont.iSize = iSegs[i].iFontSize;
        iFont.iStyle = iSegs[i].iStyle;
        iFont.iFace = iSegs[i].iFace;
        GenSeg(iSegs[i], i);
        iCharNum += iSegs[i].sText.Len();
    }
    iTextW = iTextH = 0;
    int g = iLineGps.Add(1);
    for (int p = 0; p < iLines.Num(); ++p) {
        const ZQX3DTextLine& piece = iLines[p];
        ZQX3DTextLineGp& gp = iLineGps[g];
        gp.iLines.AddItem(p);
        gp.iW += piece.iW;
        if (piece.iH > gp.iH) gp.iH = piece.iH;
        if (!piece.iEnd) continue;
        gp.iEnd = piece.iEnd;
        iTextH += gp.iH;
        if (gp.iW > iTextW) iTextW = gp.iW;
        g = iLineGps.Add(1);
    }
    const ZQX3DTextLineGp& last = iLineGps[g];
    if (!last.iEnd) {
        iTextH += last.iH;
        if (last.iW > iTextW) iTextW = last.iW;
    }
}

void ZQX3DHudTextItem::GenSeg(ZQX3DTextSeg& seg, int index) {
    const int n = seg.sText.Len();
    const int first = NewPiece(index, 0, n);
    if (n < 1) return;
    const unsigned short* text = *seg.sText;
    int p = first;
    int breakAt = -1, breakW = 0, breakH = 0; // the last break opportunity of the piece
    int i = 0;
    while (i < n) {
        const int c = text[i];
        if (c == 10) {
            // The line feed opens the next piece, where it draws nothing.
            iLines[p].iEnd = kEndFeed;
            iLines[p].iCount = i - iLines[p].iStart;
            iMeasureX = 0;
            p = NewPiece(index, i, n);
            breakAt = -1;
            ++i;
            continue;
        }
        iFont.iChar = c;
        if (!lpFontLib || lpFontLib->GetFontTex(iFont) != 0) {
            ++i; // no glyph: no width, still counted in the piece
            continue;
        }
        ZQX3DTextLine& piece = iLines[p];
        // A glyph that starts an empty line is taken even when it is wider
        // than the box, so every wrap moves on.
        if (!iWrap || iMeasureX == 0 || iMeasureX + (int64_t(iFont.iWidth) << 16) <= int64_t(iW)) {
            if (iWrap && ZQXTextKit::IsBreakableChar(seg.sText, i)) {
                breakAt = i;
                breakW = piece.iW;
                breakH = piece.iH;
            }
            AddGlyph(piece);
            ++i;
            continue;
        }
        if (i == 0) {
            // The segment continues a line an earlier segment filled: that
            // line ends, and this one starts with the glyph.
            if (p > 0) iLines[p - 1].iEnd = kEndWrap;
            iMeasureX = 0;
            AddGlyph(piece);
            ++i;
            continue;
        }
        // A break at the piece's own start would close an empty line again
        // and again.
        if (breakAt > piece.iStart) {
            i = breakAt;
            piece.iW = breakW;
            piece.iH = breakH;
        }
        piece.iEnd = kEndWrap;
        piece.iCount = i - piece.iStart;
        iMeasureX = 0;
        while (i < n && ZQXTextKit::IsWhiteSpace(text[i])) ++i;
        p = NewPiece(index, i, n);
        breakAt = -1;
    }
}
