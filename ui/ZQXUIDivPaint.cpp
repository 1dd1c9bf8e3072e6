#include <vector>

#include "ZQXCanvas.h"
#include "ZQXGenUIEnv.h"
#include "ZQXImage.h"
#include "ZQXResLib.h"
#include "ZQXUIDiv.h"

namespace {

ZQXImage* LoadedImage(ZQXResStub* stub) {
    if (!stub || stub->iResType != ZQXResStub::KIND_IMAGE || !stub->lpRes) return nullptr;
    static const ZQXString kImage("ZQXImage"); // made once, not at every paint
    return stub->lpRes->InstanceOf(kImage) ? static_cast<ZQXImage*>(stub->lpRes) : nullptr;
}

// Fills [from, to) of a strip along its length: solid, dashes of 6 with gaps
// of 2, or dash (6), gap (2), dot (2), gap (2).
template <class Fill> void StyledRun(int style, int from, int to, Fill fill) {
    if (style == ZQXUIDiv::EXBORDER_SOLID) {
        if (to > from) fill(from, to);
        return;
    }
    if (style != ZQXUIDiv::EXBORDER_DASH && style != ZQXUIDiv::EXBORDER_DASH_DOT) return;
    for (int s = from; s < to;) {
        const int a = s + 6 < to ? s + 6 : to;
        if (a > s) fill(s, a);
        if (style == ZQXUIDiv::EXBORDER_DASH) {
            s = a + 2;
            continue;
        }
        const int dotEnd = a + 4 < to ? a + 4 : to;
        if (dotEnd > a + 2) fill(a + 2, dotEnd);
        s = dotEnd + 2;
    }
}

} // namespace

void ZQXUIDiv::ClipChildren(ZQXCanvas* canvas, const ZQXPoint& origin) {
    ZQXPoint client;
    GetClientSize(client);
    ZQXRect r(origin.x, origin.y, client.w, client.h);
    if (lpEnv->iMirror) r.x = 2 * lpEnv->iScreenPos.x + lpEnv->iScreenSize.w - origin.x - client.w;
    canvas->SetClipIn(r);
}

int ZQXUIDiv::DrawTree(ZQXCanvas* canvas, ZQXPoint& origin) {
    if (iDisplay != DISPLAY_SHOWN) return 0;
    const ZQXPoint saved = origin;
    origin.x += iPos.x;
    origin.y += iPos.y;
    Paint(canvas, origin);
    origin.x += iMargins.left;
    origin.y += iMargins.top;
    ZQXRect savedClip;
    const int clip = iClip;
    if (clip) {
        canvas->GetClip(savedClip);
        ClipChildren(canvas, origin);
    }
    if (dwFlags & FLAG_YSORT) {
        // Sorted by y with a shell sort (gaps n/2, n/4 ... 1); this pass's
        // own list, so nested sorted divisions keep theirs.
        std::vector<ZQXUIItem*> kids;
        for (ZQXUIItem* c = lpFirstChild; c; c = c->lpNextItem)
            kids.push_back(c);
        const int n = static_cast<int>(kids.size());
        for (int gap = n / 2; gap > 0; gap /= 2)
            for (int i = gap; i < n; ++i) {
                ZQXUIItem* item = kids[i];
                int j = i;
                for (; j >= gap && kids[j - gap]->iPos.y > item->iPos.y; j -= gap)
                    kids[j] = kids[j - gap];
                kids[j] = item;
            }
        for (ZQXUIItem* c : kids)
            c->DrawTree(canvas, origin);
    } else {
        for (ZQXUIItem* c = lpFirstChild; c;) {
            ZQXUIItem* next = c->lpNextItem;
            c->DrawTree(canvas, origin);
            c = next;
        }
    }
    if (clip) canvas->SetClip(savedClip);
    origin = saved;
    return 0;
}

int ZQXUIDiv::EnterCQD(ZQXCanvas* canvas, ZQXPoint& origin) {
    iSavedOrigin = origin;
    origin.x += iPos.x + iMargins.left;
    origin.y += iPos.y + iMargins.top;
    if (iClip) {
        canvas->GetClip(iSavedClip);
        ClipChildren(canvas, origin);
    }
    return 0;
}

int ZQXUIDiv::ExitCQD(ZQXCanvas* canvas, ZQXPoint& origin) {
    origin = iSavedOrigin;
    if (iClip) canvas->SetClip(iSavedClip);
    return 0;
}

void ZQXUIDiv::PaintPicture(ZQXCanvas* canvas, const ZQXRect& box) {
    ZQXImage* image = LoadedImage(lpImageStub);
    const int iw = image->Width(), ih = image->Height();
    ZQXRect saved;
    canvas->GetClip(saved);
    canvas->SetClipIn(box);
    if (iImageRepeat == REPEAT_SCALE) {
        canvas->DrawImage(image, box.x, box.y, box.width, box.height, 0, 0, iw, ih, 0);
    } else {
        const bool h = (iImageRepeat == REPEAT_H || iImageRepeat == REPEAT_BOTH) && iw > 0;
        const bool v = (iImageRepeat == REPEAT_V || iImageRepeat == REPEAT_BOTH) && ih > 0;
        // The copy at the box's corner always; more only along a repeated
        // axis, while they start inside the box.
        for (int64_t y = 0;; y += ih) {
            for (int64_t x = 0;; x += iw) {
                canvas->DrawImage(image, box.x + int(x), box.y + int(y), 0);
                if (!h || x + iw >= box.width) break;
            }
            if (!v || y + ih >= box.height) break;
        }
    }
    canvas->SetClip(saved);
}

void ZQXUIDiv::PaintExBorder(ZQXCanvas* canvas, const ZQXPoint& p) {
    const int w = iSize.w, h = iSize.h;
    const ZQXRect& e = iExBorder;
    // Left, right, top, bottom; colours and styles are kept left, top, right, bottom.
    struct Side {
        int width, index, x, y, len;
        bool vertical;
    };
    const Side sides[4] = {
        {e.left, 0, p.x - e.left, p.y - e.top, e.top + h + e.bottom, true},
        {e.right, 2, p.x + w, p.y - e.top, e.top + h + e.bottom, true},
        {e.top, 1, p.x - e.left, p.y - e.top, e.left + w + e.right, false},
        {e.bottom, 3, p.x - e.left, p.y + h, e.left + w + e.right, false},
    };
    for (const Side& s : sides) {
        if (s.width <= 0) continue;
        canvas->SetDrawColor(dwExBorderColors[s.index]);
        StyledRun(iExBorderStyles[s.index], 0, s.len, [&](int a, int b) {
            if (s.vertical)
                canvas->FillRect(s.x, s.y + a, s.width, b - a);
            else
                canvas->FillRect(s.x + a, s.y, b - a, s.width);
        });
    }
}

int ZQXUIDiv::Paint(ZQXCanvas* canvas, ZQXPoint& p) {
    const int w = iSize.w, h = iSize.h;
    if (dwBackGroundColor >> 24) {
        canvas->SetDrawColor(dwBackGroundColor);
        if (iCornerSize < 1)
            canvas->FillRect(p.x, p.y, w, h);
        else
            canvas->FillRoundRect(p.x, p.y, w, h, iCornerSize);
    }
    const ZQXRect box(p.x - iOutter.left, p.y - iOutter.top, iOutter.left + w + iOutter.right,
                      iOutter.top + h + iOutter.bottom);
    if (LoadedImage(lpFrameStub)) {
        lpEnv->DrawFrame(canvas, lpFrameStub, iFrameSize, box.x, box.y, box.width, box.height);
    } else if (lpImageStub && !LoadedImage(lpImageStub)) {
        if (lpImageStub->iState == ZQXResStub::STATE_FAILED)
            lpEnv->DrawErrorMark(canvas, p.x, p.y, w, h);
        else
            lpEnv->DrawDownloadMark(canvas, p.x, p.y, w, h);
    } else if (lpImageStub) {
        PaintPicture(canvas, box);
    }
    if (iBorderSize > 0) {
        const int b = iBorderSize;
        canvas->SetDrawColor(dwBorderColor);
        const int pen = canvas->GetPenSize();
        canvas->SetPenSize(b);
        if (iCornerSize < 1) {
            canvas->FillRect(p.x, p.y, w, b);
            canvas->FillRect(p.x, p.y, b, h);
            canvas->FillRect(p.x, p.y + h - b, w, b);
            canvas->FillRect(p.x + w - b, p.y, b, h);
        } else {
            canvas->DrawRoundRect(p.x, p.y, w, h, iCornerSize);
        }
        canvas->SetPenSize(pen);
    }
    PaintExBorder(canvas, p);
    return 0;
}
