#include <cstdlib>

#include "ZQX3DHudListBox.h"
#include "ZQXRef.h"

// The list box's finger: pressing, cancelling and clicking entries,
// checking, dragging the list, and passing touches on to the entries.
// Presses that start a touch and moves are handled in pass 1; releases, and
// a press while a finger is already down, in pass 0. The list box never
// claims a touch.

int ZQX3DHudListBox::IndexAt(int along) const {
    const int cell = Cell();
    const int rel = along - iScroller.PosPixels();
    if (cell <= 0 || rel <= 0) return -1;
    const int index = rel / cell;
    return Valid(index) ? index : -1;
}

void ZQX3DHudListBox::CancelPress() {
    if (Valid(iDownItem)) {
        iItems[iDownItem]->iDown = 0;
        KeyEvent(1, iDownItem);
    }
    iDownItem = -1;
}

void ZQX3DHudListBox::SendTouchToItem(int index, int event, int px, int py, int pass) {
    const int cell = Cell();
    if (!Valid(index) || cell <= 0) return;
    ZQX3DHudItem* item = iItems[index]->lpItem;
    if (!item) return;
    const int offset = int((int64_t(index) * cell * 65536 + iScroller.iPos) >> 16);
    if (offset >= Extent() || offset + cell <= 0) return;
    if (offset < 0 && iShowFx) return; // a cell cut by the leading edge is folded away
    ZQXRef<ZQX3DHudItem> hold = zqxProtect(item); // its touch handler may remove the entry
    if (iArrange == 0)
        item->OnTouchEvent(event, px, py - offset, 0, pass);
    else
        item->OnTouchEvent(event, px - offset, py, 0, pass);
}

void ZQX3DHudListBox::SendTouchToAll(int event, int px, int py, int pass) {
    for (int i = 0; i < iItems.Num(); ++i) SendTouchToItem(i, event, px, py, pass);
}

int ZQX3DHudListBox::OnTouchEvent(int type, int x, int y, int, int pass) {
    if (!iDisplay) return 0;
    ZQXRef<ZQX3DHudListBox> hold = zqxProtect(this); // a key handler may remove the list box
    ZQXFXVECTOR pen;
    const bool inside = GetPenPos(x, y, pen);
    const bool vertical = iArrange == 0;
    const int along = vertical ? pen.y : pen.x;
    int dragStarted = 0;
    ZQX3DHudScroller& sc = iScroller;

    if (iSubEvent && pass == 0 && !iDragging) SendTouchToAll(type, pen.x, pen.y, 0);

    if (type == 0 && pass == 1 && !iFingerDown && inside) {
        iFingerDown = 1;
        iPressX = iLastX = pen.x;
        iPressY = iLastY = pen.y;
        iPressPos = sc.iPos;
        iDragging = 0;
        const int index = IndexAt(along);
        if (index >= 0 && !iItems[index]->iDisabled) {
            CancelPress(); // its handler may change the list
            if (!iSubEvent && Valid(index)) {
                iDownItem = index;
                iItems[index]->iDown = 1;
                if (iKey) PlayAudio(index);
                KeyEvent(0, index);
            }
        } else {
            CancelPress();
        }
        if (!sc.iScroll && !Valid(iDownItem)) {
            iFingerDown = 0;
            iDownItem = -1;
        }
    } else if (type == 0 && pass == 0 && iFingerDown) {
        iFingerDown = 0;
        if (Valid(iDownItem)) {
            iItems[iDownItem]->iDown = 0;
            if (!iSubEvent) KeyEvent(1, iDownItem);
        }
        iDownItem = -1;
        iDragging = 0;
        sc.iMode = ZQX3DHudScroller::kIdle;
    } else if (type == 1 && pass == 1 && iFingerDown) {
        iLastX = pen.x;
        iLastY = pen.y;
        const int moved = along - (vertical ? iPressY : iPressX);
        if (iDragging || std::abs(moved) > iMoveGap) {
            if (!sc.iScroll) {
                if ((inside ? IndexAt(along) : -1) != iDownItem) CancelPress();
            } else {
                if (!iDragging && std::abs(moved) >= kDragStart) {
                    iDragging = 1;
                    dragStarted = 1;
                    // The pressed entry hears the cancel but stays pressed:
                    // the release reports it once more.
                    if (Valid(iDownItem)) KeyEvent(1, iDownItem);
                }
                if (iDragging) {
                    sc.iTarget = ZQX3DHudScroller::ToFixed(int64_t(moved) * 65536 + iPressPos);
                    sc.iMode = ZQX3DHudScroller::kFollow;
                }
            }
        }
    } else if (type == 2 && pass == 0 && iFingerDown) {
        iLastX = pen.x;
        iLastY = pen.y;
        sc.iMode = ZQX3DHudScroller::kCoast;
        const int index = iDownItem;
        if (Valid(index)) {
            ZQX3DHudLBoxItem* e = iItems[index];
            e->iDown = 0;
            if (!iDragging && iHotCheck) {
                const int old = iHotItem;
                if (Valid(old) && old != index) {
                    iItems[old]->iChecked = 0;
                    KeyEvent(1, old);
                }
                if (Valid(index)) {
                    iItems[index]->iChecked = 1;
                    iHotItem = index;
                    ShowItem(index);
                }
            }
            if (!iDragging && iKey) PlayAudio(index);
            KeyEvent(2, index);
        }
        iDownItem = -1;
        iFingerDown = 0;
        iDragging = 0;
    }

    if (dragStarted)
        SendTouchToAll(3, pen.x, pen.y, pass);
    else if (iSubEvent && pass == 1 && !iDragging)
        SendTouchToAll(type, pen.x, pen.y, 1);
    return 0;
}
