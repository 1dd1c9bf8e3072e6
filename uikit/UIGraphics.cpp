/*
 * Turns drawing calls given in view points into calls on a software canvas that works in pixels. A
 * drawing method typically maps its rectangle through the current transform and cuts it to the
 * clip with PixelBox, gives up if nothing is left, passes the clips on with ApplyClip, and then
 * fills, strokes or blends. Transform, alpha and clips live in iState, so saving and restoring is
 * a plain copy, and the canvas learns of a changed clip only at the next draw. Canvas and pictures
 * are counted by reference, so each Create needs its Release.
 */
#include "UIGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "UIFont.h"
#include "UIImage.h"
#include "ZQXCanvas.h"

namespace {

// A copy of src turned by quarter quarter-turns clockwise on the screen.
ZQXRawImage* Turned(ZQXRawImage* src, int quarter) {
    const int w = src->iWidth, h = src->iHeight, bpp = src->iBytesPerPixel;
    // An odd number of quarter turns exchanges width and height. The result carries its own
    // reference, which the caller releases.
    const bool swap = quarter % 2 == 1;
    ZQXRawImage* out = ZQXRawImage::Create();
    if (out->Reset(swap ? h : w, swap ? w : h, src->iPixelFormat, 0) != 0) {
        out->Release();
        return nullptr;
    }
    int sp = 0, dp = 0;
    auto* s = static_cast<unsigned char*>(src->LockData(0, 0, &sp));
    auto* d = static_cast<unsigned char*>(out->LockData(0, 0, &dp));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int dx = x, dy = y;
            // The top-left pixel of a 3 x 2 picture goes to (1, 0) for one turn, the top right of
            // the 2 x 3 result; to (2, 1) for two turns; and to (0, 2) for three.
            if (quarter == 1) dx = h - 1 - y, dy = x;
            if (quarter == 2) dx = w - 1 - x, dy = h - 1 - y;
            if (quarter == 3) dx = y, dy = w - 1 - x;
            std::memcpy(d + dy * dp + dx * bpp, s + y * sp + x * bpp, size_t(bpp));
        }
    src->UnlockData();
    out->UnlockData();
    return out;
}

} // namespace

// draw has to paint the same thing on both runs, because the two pictures are compared pixel by
// pixel. On failure rgba is left as it was.
bool UIGraphics::DrawWithCoverage(int w, int h, const std::function<void(UIGraphics&)>& draw,
                                  std::vector<uint8_t>& rgba) {
    if (w <= 0 || h <= 0) return false;
    ZQXRawImage* over[2] = {ZQXRawImage::Create(), ZQXRawImage::Create()};
    bool made = true;
    for (int i = 0; i < 2 && made; ++i) {
        if (over[i]->Reset(w, h, ZQXImage::XRGB8888, 0) != 0) {
            made = false;
            break;
        }
        UIGraphics g(over[i]);
        g.Clear(i == 0 ? 0xFF000000u : 0xFFFFFFFFu);
        draw(g);
    }
    if (made) {
        rgba.resize(size_t(w) * size_t(h) * 4);
        uint8_t* out = rgba.data();
        int pitchBlack = 0, pitchWhite = 0;
        const uint8_t* black = static_cast<const uint8_t*>(over[0]->LockData(0, 0, &pitchBlack));
        const uint8_t* white = static_cast<const uint8_t*>(over[1]->LockData(0, 0, &pitchWhite));
        for (int y = 0; y < h; ++y) {
            const uint32_t* b = reinterpret_cast<const uint32_t*>(black + ptrdiff_t(y) * pitchBlack);
            const uint32_t* wh = reinterpret_cast<const uint32_t*>(white + ptrdiff_t(y) * pitchWhite);
            for (int x = 0; x < w; ++x, out += 4) {
                // Over black a pixel is its colour times its coverage (the
                // premultiplied colour); over white the background adds 255
                // times what it leaves uncovered.
                int alpha = 0;
                // Red at half coverage gives (128, 0, 0) over black and (255, 127, 127) over
                // white: each channel differs by 127, so alpha is 255 - 127 = 128. The largest of
                // the three channels wins where rounding makes them disagree.
                for (int shift : {16, 8, 0})
                    alpha = std::max(alpha, 255 - std::max(0, int((wh[x] >> shift) & 0xFF) - int((b[x] >> shift) & 0xFF)));
                // Premultiplied colour may not exceed its alpha, so rounding differences are
                // capped here.
                out[0] = uint8_t(std::min(alpha, int((b[x] >> 16) & 0xFF)));
                out[1] = uint8_t(std::min(alpha, int((b[x] >> 8) & 0xFF)));
                out[2] = uint8_t(std::min(alpha, int(b[x] & 0xFF)));
                out[3] = uint8_t(alpha);
            }
        }
        over[0]->UnlockData();
        over[1]->UnlockData();
    }
    // Both pictures exist before the loop starts, so both are released even when the first Reset
    // fails.
    over[0]->Release();
    over[1]->Release();
    return made;
}

UIGraphics::UIGraphics(ZQXRawImage* target)
    : UIGraphics(ZQXRawCanvas::Create(target), target->iWidth, target->iHeight) {
    lpCanvas->Release(); // Create's reference; the delegated constructor took its own
}

UIGraphics::UIGraphics(ZQXCanvas* canvas, int width, int height)
    : lpCanvas(canvas), iWidth(width), iHeight(height) {
    // The destructor gives this reference back; the caller keeps its own.
    ++lpCanvas->iRefCount;
    iState.alpha = 1;
    iState.clip[0] = iState.clip[1] = 0;
    iState.clip[2] = width;
    iState.clip[3] = height;
    // A width of 0 means no rounded clip. The zeros also match iAppliedRound, so ApplyClip sends
    // no rounded clip until one is set.
    std::fill(std::begin(iState.round), std::end(iState.round), 0.0);
}

UIGraphics::~UIGraphics() {
    lpCanvas->Release();
}

void UIGraphics::ApplyClip(int x, int y, int w, int h) {
    lpCanvas->SetClip(ZQXRect(x, y, w, h));
    // The rounded clip is sent only when it differs from the last one sent. Code that sets it
    // directly through Canvas() would leave iAppliedRound out of step.
    if (std::equal(std::begin(iState.round), std::end(iState.round), std::begin(iAppliedRound))) return;
    std::copy(std::begin(iState.round), std::end(iState.round), std::begin(iAppliedRound));
    // 16.16 fixed point: 1.5 becomes 98304. The clamp keeps the product at 2097152000 or less,
    // which still fits a 32-bit int.
    auto fixed = [](double v) { return int(std::lround(std::clamp(v, -32000.0, 32000.0) * 65536)); };
    lpCanvas->SetClipRoundRect(fixed(iAppliedRound[0]), fixed(iAppliedRound[1]), fixed(iAppliedRound[2]),
                               fixed(iAppliedRound[3]), fixed(iAppliedRound[4]));
}

UIColor UIGraphics::Faded(UIColor colour) const {
    // With colour alpha 0x80 and state alpha 0.5 this is 128 * 0.5 = 64, so the result's alpha
    // byte is 0x40.
    const double a = (colour >> 24) * iState.alpha;
    return (colour & 0xFFFFFFu) | UIColor(std::lround(std::clamp(a, 0.0, 255.0))) << 24;
}

UIGraphics::State UIGraphics::Save() const {
    return iState;
}

// Nothing is sent to the canvas here; its clips follow when the next draw calls ApplyClip.
void UIGraphics::Restore(const State& s) {
    iState = s;
}

bool UIGraphics::PixelBox(const CGRect& r, int& x, int& y, int& w, int& h) const {
    // The edges are rounded, not the size, so rectangles sharing an edge meet without gap or
    // overlap: 0 to 10.4 and 10.4 to 20 both use pixel edge 10. The outputs are written even when
    // the result is false, and w or h may then be zero or negative.
    const CGRect box = iState.ctm.ApplyRect(r);
    const int x0 = std::max(int(std::lround(box.MinX())), iState.clip[0]);
    const int y0 = std::max(int(std::lround(box.MinY())), iState.clip[1]);
    const int x1 = std::min(int(std::lround(box.MaxX())), iState.clip[2]);
    const int y1 = std::min(int(std::lround(box.MaxY())), iState.clip[3]);
    x = x0, y = y0, w = x1 - x0, h = y1 - y0;
    return w > 0 && h > 0;
}

void UIGraphics::ClipTo(const CGRect& r) {
    int x, y, w, h;
    if (!PixelBox(r, x, y, w, h)) {
        // An empty clip has its right edge on its left one. Every later PixelBox then fails, so
        // nothing draws until an earlier state is restored.
        iState.clip[2] = iState.clip[0];
        return;
    }
    iState.clip[0] = x, iState.clip[1] = y, iState.clip[2] = x + w, iState.clip[3] = y + h;
}

void UIGraphics::ClipToRoundedRect(const CGRect& r, double radius) {
    const CGRect box = iState.ctm.ApplyRect(r);
    // Pixels the edge crosses stay inside the rectangular clip: the rounded
    // clip covers them in part.
    auto pixel = [](double v) { return int(std::clamp(v, -1e9, 1e9)); };
    // Unlike ClipTo, this rounds outwards: a box from 0.5 to 10.5 keeps pixels 0 to 11. The outer
    // std::max on the right and bottom edges keeps them from passing the left and top ones when
    // the box misses the old clip.
    iState.clip[0] = std::max(iState.clip[0], pixel(std::floor(box.MinX())));
    iState.clip[1] = std::max(iState.clip[1], pixel(std::floor(box.MinY())));
    iState.clip[2] = std::max(iState.clip[0], std::min(iState.clip[2], pixel(std::ceil(box.MaxX()))));
    iState.clip[3] = std::max(iState.clip[1], std::min(iState.clip[3], pixel(std::ceil(box.MaxY()))));
    // The length of (a, b) is the transform's scale even under a quarter turn, where a is 0. At
    // scale 2 a radius of 8 points becomes 16 pixels.
    const double scale = std::hypot(iState.ctm.a, iState.ctm.b);
    iState.round[0] = box.MinX(), iState.round[1] = box.MinY();
    iState.round[2] = box.size.width, iState.round[3] = box.size.height;
    iState.round[4] = radius * scale;
}

void UIGraphics::Clear(UIColor colour) {
    const State saved = iState;
    // Clearing covers the whole area, so the rounded clip is switched off and the rectangular one
    // bypassed. The caller's state comes back at the end, and the next draw sends its clips again.
    iState.round[2] = 0;
    ApplyClip(0, 0, iWidth, iHeight);
    lpCanvas->SetDrawColor(colour | 0xFF000000u);
    lpCanvas->FillRect(0, 0, iWidth, iHeight);
    iState = saved;
}

void UIGraphics::FillRect(const CGRect& r, UIColor colour) {
    int x, y, w, h;
    if (!PixelBox(r, x, y, w, h)) return;
    const double a = (colour >> 24) / 255.0 * iState.alpha;
    if (a <= 0) return;
    ApplyClip(x, y, w, h);
    if (a >= 1) {
        lpCanvas->SetDrawColor(colour);
        lpCanvas->FillRect(x, y, w, h);
        return;
    }
    // A see-through fill: one pixel of the colour stretched and blended.
    ZQXRawImage* dot = ZQXRawImage::Create();
    if (dot->Reset(1, 1, ZQXImage::ARGB8888, 0) == 0) {
        // The dot is opaque because the whole transparency goes through the global alpha: colour
        // alpha 0x80 at state alpha 0.5 gives about 0.251, or 16448 of 65536.
        dot->SetPixelColor(0, 0, colour | 0xFF000000u);
        lpCanvas->SetGlobalAlpha(int(std::lround(a * 65536)));
        lpCanvas->DrawImage(dot, x, y, w, h, 0, 0, 1, 1, 0);
        // Full alpha is put back after each blend, as the other drawing methods don't set it
        // before they draw.
        lpCanvas->SetGlobalAlpha(65536);
    }
    dot->Release();
}

void UIGraphics::StrokeRect(const CGRect& r, UIColor colour, double width) {
    FillRect(CGRectMake(r.MinX(), r.MinY(), r.size.width, width), colour);
    FillRect(CGRectMake(r.MinX(), r.MaxY() - width, r.size.width, width), colour);
    // The sides start below the top line and stop above the bottom one, so a see-through colour
    // isn't blended twice in the corners. For a height of 50 and a width of 2 they are 46 high.
    FillRect(CGRectMake(r.MinX(), r.MinY() + width, width, r.size.height - 2 * width), colour);
    FillRect(CGRectMake(r.MaxX() - width, r.MinY() + width, width, r.size.height - 2 * width), colour);
}

void UIGraphics::FillVerticalGradient(const CGRect& r, UIColor top, UIColor bottom, double y0, double y1) {
    int x, y, w, h;
    if (!PixelBox(r, x, y, w, h)) return;
    ApplyClip(x, y, w, h);
    // The colour positions go through the transform separately from the box, so cutting the box at
    // the clip doesn't shift or squeeze the gradient.
    const double p0 = iState.ctm.Apply({r.MinX(), y0}).y;
    const double p1 = iState.ctm.Apply({r.MinX(), y1}).y;
    lpCanvas->FillGradientV(x, y, w, h, Faded(top), Faded(bottom), int(std::lround(p0 * 65536)),
                            int(std::lround(p1 * 65536)));
}

void UIGraphics::StrokeRoundedRect(const CGRect& r, double radius, double width, UIColor colour, int part) {
    int x, y, w, h;
    // Half of the line lies outside r, so the test and the clip use r grown by half the width on
    // each side. The outline itself goes to the canvas unrounded.
    const double half = width / 2;
    if (!PixelBox(CGRectMake(r.MinX() - half, r.MinY() - half, r.size.width + width, r.size.height + width),
                  x, y, w, h))
        return;
    ApplyClip(x, y, w, h);
    const CGRect box = iState.ctm.ApplyRect(r);
    const double scale = std::hypot(iState.ctm.a, iState.ctm.b);
    auto fixed = [](double v) { return int(std::lround(std::clamp(v, -32000.0, 32000.0) * 65536)); };
    lpCanvas->SetDrawColor(Faded(colour));
    lpCanvas->StrokeRoundRectF(fixed(box.MinX()), fixed(box.MinY()), fixed(box.size.width),
                               fixed(box.size.height), fixed(radius * scale), fixed(width * scale), part);
}

void UIGraphics::BlendImage(ZQXRawImage* src, const CGRect& r, UIColor maskColour) {
    int x, y, w, h;
    if (!src || !PixelBox(r, x, y, w, h)) return;
    // A negative QuarterTurns counts as no turn, and the picture is then stretched upright over
    // the transformed bounding box.
    const int turns = std::max(0, iState.ctm.QuarterTurns());
    ZQXRawImage* turned = turns ? Turned(src, turns) : src;
    if (!turned) return;
    // The whole picture maps to the whole box; the clip cuts it.
    const CGRect box = iState.ctm.ApplyRect(r);
    // Rounded as in PixelBox but without the clip, so a partly hidden picture keeps its scale
    // instead of being squeezed into the visible part.
    const int bx = int(std::lround(box.MinX())), by = int(std::lround(box.MinY()));
    const int bw = int(std::lround(box.MaxX())) - bx, bh = int(std::lround(box.MaxY())) - by;
    ApplyClip(x, y, w, h);
    lpCanvas->SetDrawColor(maskColour);
    lpCanvas->SetGlobalAlpha(int(std::lround(iState.alpha * 65536)));
    if (bw > 0 && bh > 0) lpCanvas->DrawImage(turned, bx, by, bw, bh, 0, 0, turned->iWidth, turned->iHeight, 0);
    lpCanvas->SetGlobalAlpha(65536);
    // Only a turned copy is owned here; src belongs to the caller.
    if (turned != src) turned->Release();
}

void UIGraphics::BlendPart(ZQXRawImage* src, int sx, int sy, int sw, int sh, const CGRect& r) {
    int x, y, w, h;
    // The turn is not looked at: DrawImage comes here only when QuarterTurns is 0 and src is not
    // null.
    if (sw <= 0 || sh <= 0 || !PixelBox(r, x, y, w, h)) return;
    const CGRect box = iState.ctm.ApplyRect(r);
    const int bx = int(std::lround(box.MinX())), by = int(std::lround(box.MinY()));
    const int bw = int(std::lround(box.MaxX())) - bx, bh = int(std::lround(box.MaxY())) - by;
    ApplyClip(x, y, w, h);
    lpCanvas->SetDrawColor(0xFFFFFFFFu);
    lpCanvas->SetGlobalAlpha(int(std::lround(iState.alpha * 65536)));
    if (bw > 0 && bh > 0) lpCanvas->DrawImage(src, bx, by, bw, bh, sx, sy, sw, sh, 0);
    lpCanvas->SetGlobalAlpha(65536);
}

void UIGraphics::DrawImage(const UIImage& image, const CGRect& r) {
    ZQXRawImage* src = image.Pixels();
    const int L = image.LeftCapWidth(), T = image.TopCapHeight();
    if (!src || (L <= 0 && T <= 0) || iState.ctm.QuarterTurns() != 0) {
        BlendImage(src, r, 0xFFFFFFFFu);
        return;
    }
    // Cap, one stretched line, the rest: in the picture and in r.
    const int w = src->iWidth, h = src->iHeight;
    // A cap that is 0, or not smaller than the picture, leaves its axis as a single stretched
    // band.
    std::vector<int> sx = {0, w}, sy = {0, h};
    std::vector<double> dx = {0, r.size.width}, dy = {0, r.size.height};
    // A picture 21 wide with a left cap of 10 splits at 0, 10, 11 and 21. Over 100 points those
    // edges land at 0, 10, 90 and 100, so only the one middle column is stretched.
    if (L > 0 && L < w) sx = {0, L, L + 1, w}, dx = {0, double(L), r.size.width - (w - L - 1), r.size.width};
    if (T > 0 && T < h) sy = {0, T, T + 1, h}, dy = {0, double(T), r.size.height - (h - T - 1), r.size.height};
    for (size_t i = 0; i + 1 < sx.size(); ++i)
        for (size_t j = 0; j + 1 < sy.size(); ++j)
            BlendPart(src, sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j],
                      CGRectMake(r.MinX() + dx[i], r.MinY() + dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]));
}

void UIGraphics::DrawText(const std::string& utf8, const CGRect& r, UIFont& font, UIColor colour, int align) {
    ZQXRawImage* coverage = font.Render(utf8);
    if (!coverage) return;
    const double w = coverage->iWidth, h = coverage->iHeight;
    double x = r.MinX();
    // For a text 40 wide in a width of 100, centring adds 30 and right alignment adds 60.
    if (align == 1) x += (r.size.width - w) / 2;
    if (align == 2) x += r.size.width - w;
    const double y = r.MinY() + (r.size.height - h) / 2;
    State saved = iState;
    ClipTo(r);
    const double a = (colour >> 24) / 255.0;
    // The text colour's transparency moves into the state's alpha, and the mask colour is passed
    // on opaque, so it is not applied twice.
    iState.alpha *= a;
    BlendImage(coverage, CGRectMake(std::floor(x), std::floor(y), w, h), colour | 0xFF000000u);
    iState = saved;
    coverage->Release();
}
