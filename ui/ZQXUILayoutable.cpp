/*
 * Holds the size, position, limits, margins and alignment that a layout works from. The setters
 * store values without laying anything out, so a change shows once Layout runs; size alone is
 * adjusted on the way in, by clamping it to the limits.
 */
#include "ZQXUILayoutable.h"

// The lower limit is applied last and so wins when the two conflict: 40 with limits 50 and 30
// becomes first 30, then 50.
static int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

int ZQXUILayoutable::SetPos(const ZQXPoint& p) {
    iPos = p;
    return 0;
}

int ZQXUILayoutable::SetPos(int x, int y) {
    iPos = ZQXPoint(x, y);
    return 0;
}

int ZQXUILayoutable::GetPos(ZQXPoint& out) {
    out = iPos;
    return 0;
}

int ZQXUILayoutable::SetSize(const ZQXPoint& s) {
    iSize.w = Clamp(s.w, iMinSize.w, iMaxSize.w);
    iSize.h = Clamp(s.h, iMinSize.h, iMaxSize.h);
    return 0;
}

int ZQXUILayoutable::SetSize(int w, int h) {
    // The qualified name keeps this call in this class, even if a derived class has its own
    // SetSize.
    return ZQXUILayoutable::SetSize(ZQXPoint(w, h));
}

int ZQXUILayoutable::GetSize(ZQXPoint& out) {
    out = iSize;
    return 0;
}

int ZQXUILayoutable::GetClientSize(ZQXPoint& out) {
    out = iSize;
    return 0;
}

// Clamps the present size again, so a width of 40 grows to 60 when the minimum becomes 60.
// Lowering the minimum later does not shrink it back.
int ZQXUILayoutable::SetMinSize(const ZQXPoint& s) {
    iMinSize = s;
    ZQXPoint size = iSize;
    return SetSize(size);
}

int ZQXUILayoutable::SetMinSize(int w, int h) {
    return SetMinSize(ZQXPoint(w, h));
}

int ZQXUILayoutable::GetMinSize(ZQXPoint& out) {
    out = iMinSize;
    return 0;
}

// A size cut down here is not remembered: 200 under a maximum of 120 becomes 120 and stays so when
// the maximum rises to 300.
int ZQXUILayoutable::SetMaxSize(const ZQXPoint& s) {
    iMaxSize = s;
    ZQXPoint size = iSize;
    return SetSize(size);
}

int ZQXUILayoutable::SetMaxSize(int w, int h) {
    return SetMaxSize(ZQXPoint(w, h));
}

int ZQXUILayoutable::GetMaxSize(ZQXPoint& out) {
    out = iMaxSize;
    return 0;
}

int ZQXUILayoutable::SetAutoW(int v) {
    iAutoW = v;
    return 0;
}

int ZQXUILayoutable::SetAutoH(int v) {
    iAutoH = v;
    return 0;
}

// ZQXUIItem::Layout lets an item flow in its father's lines when both iAutoX and iAutoY are set;
// with one of them zero, that axis keeps its given position.
int ZQXUILayoutable::SetAutoX(int v) {
    iAutoX = v;
    return 0;
}

int ZQXUILayoutable::SetAutoY(int v) {
    iAutoY = v;
    return 0;
}

int ZQXUILayoutable::SetSpaces(const ZQXRect& r) {
    iSpaces = r;
    return 0;
}

int ZQXUILayoutable::SetSpaces(int left, int top, int right, int bottom) {
    iSpaces = ZQXRect(left, top, right, bottom);
    return 0;
}

int ZQXUILayoutable::GetSpaces(ZQXRect& out) {
    out = iSpaces;
    return 0;
}

int ZQXUILayoutable::SetOutter(const ZQXRect& r) {
    iOutter = r;
    return 0;
}

int ZQXUILayoutable::SetOutter(int left, int top, int right, int bottom) {
    iOutter = ZQXRect(left, top, right, bottom);
    return 0;
}

int ZQXUILayoutable::GetOutter(ZQXRect& out) {
    out = iOutter;
    return 0;
}

int ZQXUILayoutable::SetCellHAlign(int v) {
    iCellHAlign = v;
    return 0;
}

// The first letter decides, so "c" and "center" both give 1; a word that fits none keeps the old
// alignment.
int ZQXUILayoutable::SetCellHAlign(const ZQXString& s) {
    if (s.StartWith(ZQX_T("l")))
        iCellHAlign = 0;
    else if (s.StartWith(ZQX_T("c")))
        iCellHAlign = 1;
    else if (s.StartWith(ZQX_T("r")))
        iCellHAlign = 2;
    return 0;
}

int ZQXUILayoutable::SetCellVAlign(int v) {
    iCellVAlign = v;
    return 0;
}

int ZQXUILayoutable::SetCellVAlign(const ZQXString& s) {
    if (s.StartWith(ZQX_T("t")))
        iCellVAlign = 0;
    else if (s.StartWith(ZQX_T("m")))
        iCellVAlign = 1;
    else if (s.StartWith(ZQX_T("b")))
        iCellVAlign = 2;
    return 0;
}

int ZQXUILayoutable::Layout(ZQXLayoutBlock*, int, int) {
    return 0;
}
