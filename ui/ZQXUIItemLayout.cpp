/*
 * Lays out one UI item: first its children, in repeated sweeps over a line block of its own, then
 * its own place. An item with a given x or y is placed in its father's client area; one that is
 * automatic on both axes goes to the cursor of the block it was handed. Changes that concern the
 * father send a new layout upwards. A nesting counter in the environment, shared by these
 * recursive calls, bounds their depth.
 */
#include "ZQXDebug.h"
#include "ZQXFxOps.h"
#include "ZQXGenUIEnv.h"
#include "ZQXUIItem.h"

int ZQXUIItem::Layout(ZQXLayoutBlock* block, int children, int mode) {
    // A refused call returns 0 just as a finished one does. Past this check the counter must reach
    // its decrement at the end, so an early return added below would use up nesting.
    if (lpEnv->iLayoutDepth >= ZQXGenUIEnv::kMaxLayoutNesting) {
        ZQX_DPF(5, "Layout nested deeper than %d: %s not laid out", ZQXGenUIEnv::kMaxLayoutNesting, sId);
        return 0;
    }
    ++lpEnv->iLayoutDepth;
    const ZQXPoint size0 = iSize, pos0 = iPos;

    if (children && lpFirstChild && (iLayoutMode < 2 || mode != 0)) {
        ZQXLayoutBlock own;
        own.lpOwner = this;
        SetClientSize(ZQXPoint(0, 0));
        // Mode 1 is what a child passes when it calls its father: the grandchildren are then left
        // alone. Otherwise they may be laid out in the first sweep, but not in later ones.
        int c = mode != 1 ? 1 : 0;
        int w = iSize.w;
        // Children align against this item's client size and may also raise it, so a later child
        // can outdate an earlier one's place. Sweeps repeat until the size holds still.
        for (int sweep = 1;; ++sweep) {
            const int h = iSize.h;
            for (ZQXUIItem* child = lpFirstChild; child; child = child->lpNextItem)
                child->Layout(&own, c, 0);
            own.EndBlock();
            if (iSize.h == h && iSize.w == w) break;
            if (sweep >= ZQXGenUIEnv::kMaxLayoutSweeps) {
                ZQX_DPF(5, "Layout of %s still changing after %d sweeps: stopped", sId, sweep);
                break;
            }
            w = iSize.w;
            c = 0;
        }
    }

    bool placed = true;
    if (!iAutoX || !iAutoY) {
        if (!lpFather) {
            placed = false;
        } else {
            ZQXPoint fc;
            lpFather->GetClientSize(fc);
            ZQXPoint raised = fc;
            bool raise = false;
            const int eh = OuterW(), ev = OuterH();
            // Page-given places and sizes: compared in 64 bits, summed with
            // the item's wrapping arithmetic.
            if (!iAutoX) {
                if (fc.w < int64_t(eh) + iPos.x && iDisplay != DISPLAY_NONE) {
                    raised.w = ZQXFx::Sum(eh, iPos.x);
                    raise = true;
                }
            } else {
                // Client width 100 and outer width 40 shift the item by 30 when centred and by 60
                // when right-aligned.
                int x = ZQXFx::Sum(iExBorder.left, iSpaces.left);
                if (iCellHAlign == 1)
                    x = ZQXFx::Sum(x, (int64_t(fc.w) - eh) >> 1);
                else if (iCellHAlign == 2)
                    x = ZQXFx::Sum(x, fc.w, -int64_t(eh));
                SetPos(x, iPos.y);
            }
            if (!iAutoY) {
                if (fc.h < int64_t(ev) + iPos.y && iDisplay != DISPLAY_NONE) {
                    raised.h = ZQXFx::Sum(ev, iPos.y);
                    raise = true;
                }
            } else {
                int y = ZQXFx::Sum(iExBorder.top, iSpaces.top);
                if (iCellVAlign == 1)
                    y = ZQXFx::Sum(y, (int64_t(fc.h) - ev) >> 1);
                else if (iCellVAlign == 2)
                    y = ZQXFx::Sum(y, fc.h, -int64_t(ev));
                SetPos(iPos.x, y);
            }
            // Raised after both axes are done, so both were measured against the same client size.
            if (raise) lpFather->SetClientSize(raised);
        }
    } else if (block && iDisplay != DISPLAY_NONE) {
        const int eh = OuterW(), ev = OuterH();
        if (dwFlags & FLAG_BREAK_BEFORE) {
            block->EndLine();
        } else if ((dwFlags & FLAG_BREAK_IF_FULL) || block->iPendingBreak) {
            if (block->lpOwner) {
                ZQXPoint oc;
                block->lpOwner->GetClientSize(oc);
                if (oc.w <= int64_t(block->iCurX) + eh) block->EndLine();
            }
        }
        DesetFlag(FLAG_ALONE);
        block->iLineItems.AddItem(this);
        block->iBlockItems.AddItem(this);
        SetPos(ZQXFx::Sum(block->iCurX, iSpaces.left, iExBorder.left), ZQXFx::Sum(block->iCurY, iSpaces.top, iExBorder.top));
        block->iCurX = ZQXFx::Sum(block->iCurX, eh);
        if (ev > block->iLineH) block->iLineH = ev;
        if (dwFlags & FLAG_BREAK_AFTER) {
            block->EndLine();
        } else if (dwFlags & FLAG_END_IF_FULL) {
            if (block->lpOwner) {
                ZQXPoint oc;
                block->lpOwner->GetClientSize(oc);
                if (oc.w <= block->iCurX) block->EndLine();
            }
            block->iPendingBreak = 1;
        }
    }

    if (placed && lpFather) {
        const bool xChanged = iSize.w != size0.w || iPos.x != pos0.x;
        const bool yChanged = iSize.h != size0.h || iPos.y != pos0.y;
        // Children in the sweep above come with a block and mode 0, so they do not call back into
        // the father that is laying them out.
        if (mode == 2 || (!block && ((xChanged && (lpFather->iAutoW || iAutoX)) ||
                                     (yChanged && (lpFather->iAutoH || iAutoY)))))
            lpFather->Layout(nullptr, 1, 1);
    }
    if (IsPage()) {
        const ZQXPoint p = iPos;
        SetPos(p);
    }
    --lpEnv->iLayoutDepth;
    return 0;
}
