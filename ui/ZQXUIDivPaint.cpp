#include <algorithm>
#include <cstdint>
#include <vector>

#include "ZQXCanvas.h"
#include "ZQXFxOps.h"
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

// Fills the dashes of a strip from 0 to length along its run that meet
// [lo, hi) (the strip's visible part, in the same measure): solid, dashes
// of 6 with gaps of 2, or dash (6), gap (2), dot (2), gap (2).
template <class Fill> void StyledRun(int style, int64_t length, int64_t lo, int64_t hi, Fill fill) {
    const int64_t to = std::min(length, hi);
    if (style == ZQXUIDiv::EXBORDER_SOLID) {
        if (to > 0 && to > lo) fill(0, length);
        return;
    }
    if (style != ZQXUIDiv::EXBORDER_DASH && style != ZQXUIDiv::EXBORDER_DASH_DOT) return;
    const int64_t period = style == ZQXUIDiv::EXBORDER_DASH ? 8 : 12;
    for (int64_t s = lo > 0 ? (lo / period) * period : 0; s < to; s += period) {
        const int64_t a = std::min(s + 6, length);
        fill(s, a);
        if (style == ZQXUIDiv::EXBORDER_DASH_DOT && a + 2 < to) fill(a + 2, std::min(a + 4, length));
    }
}

// A range [lo, hi) of pixels or of copies.
struct Span {
    int64_t lo, hi;
};

// The columns and rows drawing can reach: the canvas's clip, within its
// surface once it has a size.
void Visible(ZQXCanvas* canvas, Span& xs, Span& ys) {
    ZQXRect clip;
    canvas->GetClip(clip);
    xs = Span{clip.x, int64_t(clip.x) + clip.width};
    ys = Span{clip.y, int64_t(clip.y) + clip.height};
    if (canvas->Width() > 0 && canvas->Height() > 0) {
        xs = Span{std::max<int64_t>(xs.lo, 0), std::min<int64_t>(xs.hi, canvas->Width())};
        ys = Span{std::max<int64_t>(ys.lo, 0), std::min<int64_t>(ys.hi, canvas->Height())};
    }
}

// Copies of a picture step pixels long laid from start on, the first
// always and more while they start before start + length: the indices of
// those that meet seen (empty when none does).
Span Copies(int64_t start, int64_t length, int64_t step, const Span& seen) {
    const int64_t all = length > step ? (length + step - 1) / step : 1;
    const int64_t first = seen.lo > start ? (seen.lo - start) / step : 0;
    const int64_t end = seen.hi > start ? (seen.hi - start + step - 1) / step : 0;
    return Span{first, std::min(end, all)};
}

} // namespace

void ZQXUIDiv::ClipChildren(ZQXCanvas* canvas, const ZQXPoint& origin) {
    ZQXPoint client;
    GetClientSize(client);
    ZQXRect r(origin.x, origin.y, client.w, client.h);
    if (lpEnv->GetMirror())
        r.x = ZQXFx::Sum(2 * int64_t(lpEnv->iScreenPos.x), lpEnv->iScreenSize.w, -int64_t(origin.x),
                         -int64_t(client.w));
    canvas->SetClipIn(r);
}

int ZQXUIDiv::DrawTree(ZQXCanvas* canvas, ZQXPoint& origin) {
    if (iDisplay != DISPLAY_SHOWN) return 0;
    const ZQXPoint saved = origin;
    origin.x = ZQXFx::Sum(origin.x, iPos.x); // wrapping, as the item's places
    origin.y = ZQXFx::Sum(origin.y, iPos.y);
    Paint(canvas, origin);
    origin.x = ZQXFx::Sum(origin.x, iMargins.left);
    origin.y = ZQXFx::Sum(origin.y, iMargins.top);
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
        if (kids.size() > ZQXGenUIEnv::kMostPlainSort)
            std::stable_sort(kids.begin(), kids.end(),
                             [](ZQXUIItem* a, ZQXUIItem* b) { return a->iPos.y < b->iPos.y; });
        else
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
    origin.x = ZQXFx::Sum(origin.x, iPos.x, iMargins.left);
    origin.y = ZQXFx::Sum(origin.y, iPos.y, iMargins.top);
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
        // axis, while they start inside the box, and of those only the ones
        // that can show: a small picture over a huge box costs what the
        // screen holds.
        Span seenX, seenY;
        Visible(canvas, seenX, seenY);
        const Span across = h ? Copies(box.x, box.width, iw, seenX) : Span{0, 1};
        const Span down = v ? Copies(box.y, box.height, ih, seenY) : Span{0, 1};
        for (int64_t y = down.lo; y < down.hi; ++y)
            for (int64_t x = across.lo; x < across.hi; ++x)
                canvas->DrawImage(image, ZQXFx::Saturate(box.x + x * iw), ZQXFx::Saturate(box.y + y * ih), 0);
    }
    canvas->SetClip(saved);
}

void ZQXUIDiv::PaintExBorder(ZQXCanvas* canvas, const ZQXPoint& p) {
    const int64_t w = iSize.w, h = iSize.h;
    const ZQXRect& e = iExBorder;
    // Left, right, top, bottom; colours and styles are kept left, top, right, bottom.
    struct Side {
        int64_t width;
        int index;
        int64_t x, y, len;
        bool vertical;
    };
    const int64_t left = int64_t(p.x) - e.left, top = int64_t(p.y) - e.top;
    const Side sides[4] = {
        {e.left, 0, left, top, int64_t(e.top) + h + e.bottom, true},
        {e.right, 2, p.x + w, top, int64_t(e.top) + h + e.bottom, true},
        {e.top, 1, left, top, int64_t(e.left) + w + e.right, false},
        {e.bottom, 3, left, p.y + h, int64_t(e.left) + w + e.right, false},
    };
    Span seenX, seenY;
    Visible(canvas, seenX, seenY);
    for (const Side& s : sides) {
        if (s.width <= 0) continue;
        // Across the strip it shows or not; along it only its visible dashes are drawn.
        const Span across = s.vertical ? seenX : seenY;
        const int64_t from = s.vertical ? s.x : s.y;
        if (from >= across.hi || from + s.width <= across.lo) continue;
        const Span along =
            s.vertical ? Span{seenY.lo - s.y, seenY.hi - s.y} : Span{seenX.lo - s.x, seenX.hi - s.x};
        canvas->SetDrawColor(dwExBorderColors[s.index]);
        StyledRun(iExBorderStyles[s.index], s.len, along.lo, along.hi, [&](int64_t a, int64_t b) {
            if (s.vertical)
                canvas->FillRect(ZQXFx::Saturate(s.x), ZQXFx::Saturate(s.y + a), ZQXFx::Saturate(s.width),
                                 ZQXFx::Saturate(b - a));
            else
                canvas->FillRect(ZQXFx::Saturate(s.x + a), ZQXFx::Saturate(s.y), ZQXFx::Saturate(b - a),
                                 ZQXFx::Saturate(s.width));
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
    // Sums in 64 bits, pinned: a huge box neither wraps nor overflows.
    const ZQXRect box(ZQXFx::Saturate(int64_t(p.x) - iOutter.left),
                      ZQXFx::Saturate(int64_t(p.y) - iOutter.top),
                      ZQXFx::Saturate(int64_t(iOutter.left) + w + iOutter.right),
                      ZQXFx::Saturate(int64_t(iOutter.top) + h + iOutter.bottom));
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
            canvas->FillRect(p.x, ZQXFx::Saturate(int64_t(p.y) + h - b), w, b);
            canvas->FillRect(ZQXFx::Saturate(int64_t(p.x) + w - b), p.y, b, h);
        } else {
            canvas->DrawRoundRect(p.x, p.y, w, h, iCornerSize);
        }
        canvas->SetPenSize(pen);
    }
    PaintExBorder(canvas, p);
    return 0;
}
