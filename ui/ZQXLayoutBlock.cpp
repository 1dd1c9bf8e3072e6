/*
 * Finishes the lines and the block of a flow layout. EndLine aligns the items gathered in
 * iLineItems, shares spare width among the width fillers, then adds the line's height to iBlockH
 * and moves the pen down. EndBlock closes the last line first and then does the like for height
 * over iBlockItems. Either may enlarge the owner's client area when the content is larger, and the
 * widest line is remembered in iMaxLineW until the block ends.
 */
#include "ZQXFxOps.h"
#include "ZQXUIDiv.h"
#include "ZQXUIItem.h"

ZQXUILayoutable* ZQXLayoutBlock::LineItem(int i) const {
    return static_cast<ZQXUILayoutable*>(iLineItems[i]);
}

ZQXUIItem* ZQXLayoutBlock::BlockItem(int i) const {
    return static_cast<ZQXUIItem*>(iBlockItems[i]);
}

static void ClientSize(ZQXUIItem* owner, ZQXPoint& out) {
    out = ZQXPoint(0, 0);
    if (owner) owner->GetClientSize(out);
}

void ZQXLayoutBlock::EndLine() {
    iPendingBreak = 0;
    iLineW = iCurX;
    ZQXPoint c;
    ClientSize(lpOwner, c);
    int dx = 0;
    // The div's alignment gives the shift of the whole line: with a client width of 100 and a line
    // of 60, align 1 moves it by 20 and align 2 by 40. The subtraction is done in 64 bits so that
    // it cannot overflow before the halving.
    if (lpOwner && lpOwner->IsDiv()) {
        const int align = static_cast<ZQXUIDiv*>(lpOwner)->GetHAlign();
        if (align == 1)
            dx = ZQXFx::Sum((int64_t(c.w) - iLineW) >> 1);
        else if (align == 2)
            dx = ZQXFx::Diff(c.w, iLineW);
    }
    const int n = iLineItems.Num();
    if (n == 1) {
        ZQXUILayoutable* only = LineItem(0);
        const int eh = only->OuterW();
        // A lone item's own alignment replaces the div's; a value other than 0, 1 or 2 keeps the
        // dx found above.
        switch (only->iCellHAlign) {
        case 0:
            dx = 0;
            break;
        case 1:
            dx = ZQXFx::Sum((int64_t(c.w) - eh) >> 1);
            break;
        case 2:
            dx = ZQXFx::Diff(c.w, eh);
            break;
        default:
            break;
        }
        only->SetFlag(ZQXUILayoutable::FLAG_ALONE);
        if (only->dwFlags & ZQXUILayoutable::FLAG_FILL_H) ++iFillHCount;
    }
    int fillers = 0;
    for (int i = 0; i < n; ++i) {
        ZQXUILayoutable* it = LineItem(i);
        const int ev = it->OuterH();
        const ZQXPoint p = it->iPos;
        switch (it->iCellVAlign) {
        case 0:
            it->SetPos(ZQXFx::Sum(p.x, dx), p.y);
            break;
        case 1:
            it->SetPos(ZQXFx::Sum(p.x, dx), ZQXFx::Sum(p.y, (int64_t(iLineH) - ev) >> 1));
            break;
        case 2:
            it->SetPos(ZQXFx::Sum(p.x, dx), ZQXFx::Sum(p.y, iLineH, -int64_t(ev)));
            break;
        default:
            break;
        }
        if (it->dwFlags & ZQXUILayoutable::FLAG_FILL_W) ++fillers;
    }
    if (iLineW > iMaxLineW) {
        iMaxLineW = iLineW;
        if (iLineW > c.w && lpOwner) {
            ZQXPoint now;
            lpOwner->GetClientSize(now);
            lpOwner->SetClientSize(ZQXPoint(iMaxLineW, now.h));
        }
    }
    if (fillers && iLineW < c.w) {
        // With 30 spare and two fillers the share is 15: the first grows by 15, what follows moves
        // right by 15, and the second grows as well. The division drops any remainder.
        const int share = ZQXFx::Sum((int64_t(c.w) - iLineW) / fillers);
        int offset = 0;
        for (int i = 0; i < n; ++i) {
            ZQXUILayoutable* it = LineItem(i);
            it->SetPos(ZQXFx::Sum(it->iPos.x, offset), it->iPos.y);
            if (it->dwFlags & ZQXUILayoutable::FLAG_FILL_W) {
                ZQXPoint s;
                it->GetSize(s);
                it->SetSize(ZQXFx::Sum(s.w, share), s.h);
                it->Layout(nullptr, 1, 1);
                offset = ZQXFx::Sum(offset, share);
            }
        }
    }
    iBlockH = ZQXFx::Sum(iBlockH, iLineH); // page-given sizes wrap as places do
    iCurY = ZQXFx::Sum(iCurY, iLineH);
    iCurX = iLineW = iLineH = 0;
    iLineItems.RemoveAllItems(1);
}

void ZQXLayoutBlock::EndBlock() {
    // The last line must be closed first: it adds to iBlockH and may widen the client area read
    // next.
    EndLine();
    ZQXPoint c;
    ClientSize(lpOwner, c);
    if (c.h < iBlockH) {
        if (lpOwner) lpOwner->SetClientSize(ZQXPoint(c.w, iBlockH));
    } else if (iFillHCount > 0 && iBlockH < c.h) {
        const int share = ZQXFx::Sum((int64_t(c.h) - iBlockH) / iFillHCount);
        int offset = 0;
        for (int i = 0; i < iBlockItems.Num(); ++i) {
            ZQXUIItem* it = BlockItem(i);
            it->SetPos(it->iPos.x, ZQXFx::Sum(it->iPos.y, offset));
            if (it->dwFlags & ZQXUILayoutable::FLAG_FILL_H) {
                ZQXPoint s;
                it->GetSize(s);
                it->SetSize(s.w, ZQXFx::Sum(s.h, share));
                it->Layout(nullptr, 1, 2);
                offset = ZQXFx::Sum(offset, share);
            }
        }
        // The height handed out now counts as content, so the vertical alignment below only sees
        // what is left over.
        iBlockH = ZQXFx::Sum(iBlockH, offset);
    }
    int dy = 0;
    if (lpOwner && lpOwner->IsDiv()) {
        const int align = static_cast<ZQXUIDiv*>(lpOwner)->GetVAlign();
        if (align == 1)
            dy = ZQXFx::Sum((int64_t(c.h) - iBlockH) >> 1);
        else if (align == 2)
            dy = ZQXFx::Diff(c.h, iBlockH);
    }
    for (int i = 0; i < iBlockItems.Num(); ++i) {
        ZQXUIItem* it = BlockItem(i);
        it->SetPos(it->iPos.x, ZQXFx::Sum(it->iPos.y, dy));
    }
    iMaxLineW = iBlockH = iCurX = iCurY = iLineW = iLineH = 0;
    iBlockItems.RemoveAllItems(1);
}
